/*
 * Declares the settings of one card pool, its display, costs, counts and extra awards, and
 * describes them from the same field list.
 */
#pragma once
// Row of the DrawCardPoolConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// Every line but the last ends in a backslash, so a field appended at the end needs one added to
// the line before it. A // comment placed inside the list would swallow all the entries after it,
// because the lines are joined before comments are removed.
#define TARMAC_DRAWCARDPOOLCONFIG_FIELDS(F) \
    F(std::string, name)                                   \
    F(std::string, boxIconPath)                            \
    F(std::string, boxBgPath)                              \
    F(int32_t, limitQuality)                               \
    F(std::string, awardOddsTxt)                           \
    F(int32_t, poolType)                                   \
    F(bool, saveRecord)                                    \
    F(std::vector<std::vector<int32_t>>, singleConsume)    \
    F(std::vector<std::vector<int32_t>>, singleGemConsume) \
    F(float, multipleDiscount)                             \
    F(int32_t, multipleCount)                              \
    F(int32_t, freeCount)                                  \
    F(int32_t, dailyDrawCount)                             \
    F(int32_t, poolTimesClose)                             \
    F(int32_t, sortId)                                     \
    F(std::vector<std::vector<int32_t>>, extraAward)

class DrawCardPoolConfig final : public Core::Config {
public:
    TARMAC_DRAWCARDPOOLCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(DrawCardPoolConfig, TARMAC_DRAWCARDPOOLCONFIG_FIELDS)
