/*
 * Declares the data of one battle scene row, mixing plain values with two nested lists, and
 * describes it from the same field list.
 */
#pragma once
// Row of the BattleDuplicateSceneConfig table (battle simulation).

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// F takes two arguments, and the preprocessor splits arguments at commas outside parentheses, even
// inside angle brackets. Nested vectors pass as one type, but a std::map<int, int> written here
// would be split in two.
#define TARMAC_BATTLEDUPLICATESCENECONFIG_FIELDS(F) \
    F(std::string, scenePath)                            \
    F(std::string, mapName)                              \
    F(int32_t, mapResId)                                 \
    F(std::vector<std::vector<std::string>>, eventGroup) \
    F(std::vector<std::vector<int32_t>>, bossActionIds)  \
    F(int64_t, attrCoeffId)                              \
    F(int64_t, expConfigId)                              \
    F(double, copyCoeff)                                 \
    F(int64_t, terrainId)

namespace BattleSystem {

class BattleDuplicateSceneConfig final : public Core::Config {
public:
    TARMAC_BATTLEDUPLICATESCENECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

}  // namespace BattleSystem

TARMAC_DESCRIBE_ROW(BattleSystem::BattleDuplicateSceneConfig, TARMAC_BATTLEDUPLICATESCENECONFIG_FIELDS)
