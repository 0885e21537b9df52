/*
 * Forms a row from a 64-bit playerExp, which can pass the int32_t limit of 2147483647, and an
 * expAward table of 32-bit numbers.
 */
#pragma once
// Row of the ExpBaseConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

#define TARMAC_EXPBASECONFIG_FIELDS(F) \
    F(int64_t, playerExp)                          \
    F(std::vector<std::vector<int32_t>>, expAward)

class ExpBaseConfig final : public Core::Config {
public:
    TARMAC_EXPBASECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(ExpBaseConfig, TARMAC_EXPBASECONFIG_FIELDS)
