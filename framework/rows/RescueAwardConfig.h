/*
 * Ties an award list to a stageId and level; nothing here makes that pair unique, so a search by
 * it may meet several rows or none.
 */
#pragma once
// Row of the RescueAwardConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

#define TARMAC_RESCUEAWARDCONFIG_FIELDS(F) \
    F(int32_t, stageId)                         \
    F(int32_t, level)                           \
    F(std::vector<std::vector<int32_t>>, award)

class RescueAwardConfig final : public Core::Config {
public:
    TARMAC_RESCUEAWARDCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(RescueAwardConfig, TARMAC_RESCUEAWARDCONFIG_FIELDS)
