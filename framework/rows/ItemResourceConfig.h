/*
 * Makes a row of text, two integers and a flat getWay list.
 */
#pragma once
// Row of the ItemResourceConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// Each line but the last ends in a backslash; a field added after getWay needs one behind getWay
// too, or the macro ends there.
#define TARMAC_ITEMRESOURCECONFIG_FIELDS(F) \
    F(std::string, name)            \
    F(int32_t, normalResource)      \
    F(std::string, icon)            \
    F(std::string, smallIcon)       \
    F(std::string, describe)        \
    F(int32_t, quality)             \
    F(std::vector<int32_t>, getWay)

class ItemResourceConfig final : public Core::Config {
public:
    TARMAC_ITEMRESOURCECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(ItemResourceConfig, TARMAC_ITEMRESOURCECONFIG_FIELDS)
