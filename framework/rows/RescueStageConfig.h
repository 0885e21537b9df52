/*
 * Splits a row's integers into three flat lists, normal, elite and boss, alongside single numbers,
 * a name and a nested cost list.
 */
#pragma once
// Row of the RescueStageConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// Each of the three lists can be empty on its own, so a loop over one must not borrow another's
// size.
#define TARMAC_RESCUESTAGECONFIG_FIELDS(F) \
    F(int32_t, duplicateId)                           \
    F(std::string, name)                              \
    F(int32_t, sceneId)                               \
    F(std::vector<int32_t>, normal)                   \
    F(std::vector<int32_t>, elite)                    \
    F(std::vector<int32_t>, boss)                     \
    F(int32_t, recover)                               \
    F(std::vector<std::vector<int32_t>>, passConsume)

class RescueStageConfig final : public Core::Config {
public:
    TARMAC_RESCUESTAGECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(RescueStageConfig, TARMAC_RESCUESTAGECONFIG_FIELDS)
