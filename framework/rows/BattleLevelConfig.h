/*
 * Declares a row whose only field of its own is a list of integers.
 */
#pragma once
// Row of the BattleLevelConfig table (battle simulation).

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// The type sets no length for the list, so check its size before indexing.
#define TARMAC_BATTLELEVELCONFIG_FIELDS(F) \
    F(std::vector<int32_t>, killCount)

namespace BattleSystem {

class BattleLevelConfig final : public Core::Config {
public:
    TARMAC_BATTLELEVELCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

}  // namespace BattleSystem

TARMAC_DESCRIBE_ROW(BattleSystem::BattleLevelConfig, TARMAC_BATTLELEVELCONFIG_FIELDS)
