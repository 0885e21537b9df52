/*
 * Gathers the fields of a row in a macro list that is used twice: the class body applies
 * TARMAC_DECLARE_FIELD to it, and the description receives the same list with the class name. A
 * field is added, retyped or removed in the list alone.
 */
#pragma once
// Row of the ItemConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// Seven fields are lists of int32_t lists, while getWay is a flat list: getWay[0] is a number, but
// sellObtain[0] is another list. The types fix no length, outer or inner, so check both before
// indexing. expireTime and param1 to param3 are text and need parsing before use as numbers.
#define TARMAC_ITEMCONFIG_FIELDS(F) \
    F(std::string, name)                                    \
    F(bool, isShow)                                         \
    F(int32_t, type)                                        \
    F(int32_t, quality)                                     \
    F(int32_t, useRoleLevel)                                \
    F(std::vector<std::vector<int32_t>>, synthesizeConsume) \
    F(std::vector<std::vector<int32_t>>, sellObtain)        \
    F(std::vector<std::vector<int32_t>>, sellObtain2)       \
    F(std::vector<std::vector<int32_t>>, decomposeObtain)   \
    F(std::vector<std::vector<int32_t>>, useOption)         \
    F(std::string, expireTime)                              \
    F(std::string, param1)                                  \
    F(std::string, param2)                                  \
    F(std::string, param3)                                  \
    F(int32_t, bagType)                                     \
    F(int32_t, showType)                                    \
    F(std::string, describe)                                \
    F(std::string, minorDesc)                               \
    F(std::string, icon)                                    \
    F(std::string, smallIcon)                               \
    F(std::vector<int32_t>, getWay)                         \
    F(int32_t, sort)                                        \
    F(std::vector<std::vector<int32_t>>, useGains)          \
    F(std::vector<std::vector<int32_t>>, randomBox)         \
    F(int32_t, useSkip)                                     \
    F(int32_t, redpoint)

class ItemConfig final : public Core::Config {
public:
    TARMAC_ITEMCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(ItemConfig, TARMAC_ITEMCONFIG_FIELDS)
