/*
 * Declares a row that ties a duplicate id and a level to an award.
 */
#pragma once
// Row of the DuplicateLevelAwardConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// The id and the level are both int32_t, so the compiler does not notice if they are swapped.
#define TARMAC_DUPLICATELEVELAWARDCONFIG_FIELDS(F) \
    F(int32_t, duplicateId)                     \
    F(int32_t, level)                           \
    F(std::vector<std::vector<int32_t>>, award)

class DuplicateLevelAwardConfig final : public Core::Config {
public:
    TARMAC_DUPLICATELEVELAWARDCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(DuplicateLevelAwardConfig, TARMAC_DUPLICATELEVELAWARDCONFIG_FIELDS)
