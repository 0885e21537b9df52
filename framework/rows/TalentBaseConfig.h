/*
 * Combines single numbers and text with lists of integers and strings in a row.
 */
#pragma once
// Row of the TalentBaseConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// consumeId is one number, but consumeCount is a list. The lists have independent lengths: with
// five counts and three attackBonus values, index 3 fits only consumeCount. Nothing here keeps
// skillLevel at or below skilMaxLevel.
#define TARMAC_TALENTBASECONFIG_FIELDS(F) \
    F(std::string, name)                      \
    F(int32_t, unlockId)                      \
    F(int32_t, consumeId)                     \
    F(std::vector<int32_t>, consumeCount)     \
    F(std::vector<int32_t>, skillPropertyIds) \
    F(std::vector<int32_t>, attackBonus)      \
    F(int32_t, skillLevel)                    \
    F(int32_t, skilMaxLevel)                  \
    F(std::string, descibe)                   \
    F(std::string, skillIconpath)             \
    F(int32_t, energyConsume)                 \
    F(std::vector<std::string>, descFromats)

class TalentBaseConfig final : public Core::Config {
public:
    TARMAC_TALENTBASECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(TalentBaseConfig, TARMAC_TALENTBASECONFIG_FIELDS)
