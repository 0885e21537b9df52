/*
 * Makes a row that is mostly text, with one integer and a flat list of integers.
 */
#pragma once
// Row of the ItemVoucherConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// name and uiName are separate strings, so changing one leaves the other as it was. getWay may be
// empty; test that before calling front().
#define TARMAC_ITEMVOUCHERCONFIG_FIELDS(F) \
    F(std::string, currency)        \
    F(std::string, name)            \
    F(std::string, uiName)          \
    F(std::string, icon)            \
    F(std::string, smallIcon)       \
    F(std::string, describe)        \
    F(int32_t, quality)             \
    F(std::vector<int32_t>, getWay)

class ItemVoucherConfig final : public Core::Config {
public:
    TARMAC_ITEMVOUCHERCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(ItemVoucherConfig, TARMAC_ITEMVOUCHERCONFIG_FIELDS)
