/*
 * Joins text, integers, two bools and one nested cost list in a row, all taken from a single field
 * list.
 */
#pragma once
// Row of the ItemIdentityConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// isInit and isShow are bool, but the four fields ending in Activate are int32_t and can hold more
// than yes or no; a plain non-zero test would treat 1 and 2 alike. unlockConsume may be empty, so
// test that before reading its first entry.
#define TARMAC_ITEMIDENTITYCONFIG_FIELDS(F) \
    F(bool, isInit)                                     \
    F(std::string, name)                                \
    F(int32_t, type)                                    \
    F(int32_t, quality)                                 \
    F(std::string, path)                                \
    F(std::string, describe)                            \
    F(bool, isShow)                                     \
    F(std::vector<std::vector<int32_t>>, unlockConsume) \
    F(int32_t, dressUpActivate)                         \
    F(int32_t, partnerActivate)                         \
    F(int32_t, duplicateActivate)                       \
    F(int32_t, rechageActivate)                         \
    F(std::string, param1)

class ItemIdentityConfig final : public Core::Config {
public:
    TARMAC_ITEMIDENTITYCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(ItemIdentityConfig, TARMAC_ITEMIDENTITYCONFIG_FIELDS)
