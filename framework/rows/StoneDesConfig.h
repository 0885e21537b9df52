/*
 * Keeps two strings, a bool and a flat integer list in a row; group may be empty, which a loop
 * handles but front() does not.
 */
#pragma once
// Row of the StoneDesConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

#define TARMAC_STONEDESCONFIG_FIELDS(F) \
    F(std::string, des)            \
    F(std::string, unchangeddes)   \
    F(bool, symbol)                \
    F(std::vector<int32_t>, group)

class StoneDesConfig final : public Core::Config {
public:
    TARMAC_STONEDESCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(StoneDesConfig, TARMAC_STONEDESCONFIG_FIELDS)
