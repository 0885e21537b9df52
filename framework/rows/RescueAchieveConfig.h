/*
 * Holds text, flags, numbers and a nested award list in a row.
 */
#pragma once
// Row of the RescueAchieveConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// isPoint and point are stored independently: nothing here stops point from being 10 while isPoint
// is false, so read both.
#define TARMAC_RESCUEACHIEVECONFIG_FIELDS(F) \
    F(std::vector<std::string>, finish)         \
    F(std::string, name)                        \
    F(bool, isPoint)                            \
    F(std::vector<std::vector<int32_t>>, award) \
    F(int32_t, point)                           \
    F(int32_t, sort)

class RescueAchieveConfig final : public Core::Config {
public:
    TARMAC_RESCUEACHIEVECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(RescueAchieveConfig, TARMAC_RESCUEACHIEVECONFIG_FIELDS)
