/*
 * Puts integer limits and amounts beside display text in a row.
 */
#pragma once
// Row of the ItemRecoverConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// The numbers are 32-bit, so widen before multiplying: 50000 times 50000 is 2500000000, past
// 2147483647. The type of unitTime says nothing about its unit.
#define TARMAC_ITEMRECOVERCONFIG_FIELDS(F) \
    F(std::string, name)      \
    F(int32_t, quality)       \
    F(int32_t, recoverType)   \
    F(int32_t, upperLimit)    \
    F(int32_t, unitTime)      \
    F(int32_t, unitNum)       \
    F(int32_t, overLimit)     \
    F(std::string, icon)      \
    F(std::string, smallIcon) \
    F(std::string, describe)

class ItemRecoverConfig final : public Core::Config {
public:
    TARMAC_ITEMRECOVERCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(ItemRecoverConfig, TARMAC_ITEMRECOVERCONFIG_FIELDS)
