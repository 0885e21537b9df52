/*
 * Links slots and quality to a nested consume list in a row; an outer entry may itself be empty,
 * so check it before indexing.
 */
#pragma once
// Row of the StoneRolledConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

#define TARMAC_STONEROLLEDCONFIG_FIELDS(F) \
    F(int32_t, slots)                             \
    F(int32_t, quality)                           \
    F(std::vector<std::vector<int32_t>>, consume)

class StoneRolledConfig final : public Core::Config {
public:
    TARMAC_STONEROLLEDCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(StoneRolledConfig, TARMAC_STONEROLLEDCONFIG_FIELDS)
