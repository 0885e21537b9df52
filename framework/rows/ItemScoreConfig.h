/*
 * Makes a row of text, integers and a flat getWay list.
 */
#pragma once
// Row of the ItemScoreConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// F takes type and name as two arguments, so a type with a bare comma, such as std::map<int, int>,
// would split into three.
#define TARMAC_ITEMSCORECONFIG_FIELDS(F) \
    F(std::string, name)            \
    F(int32_t, type)                \
    F(int32_t, quality)             \
    F(std::string, desc)            \
    F(int32_t, useLevel)            \
    F(std::vector<int32_t>, getWay) \
    F(std::string, icon)

class ItemScoreConfig final : public Core::Config {
public:
    TARMAC_ITEMSCORECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(ItemScoreConfig, TARMAC_ITEMSCORECONFIG_FIELDS)
