/*
 * Declares a small row that pairs a module id with a skill id.
 */
#pragma once
// Row of the BattleResonanceConfig table (battle simulation).

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// The two ids differ in width: `moduleId` has 64 bits and `changeSkillId` 32, so they should not
// share one narrower variable.
#define TARMAC_BATTLERESONANCECONFIG_FIELDS(F) \
    F(int64_t, moduleId)      \
    F(int32_t, changeSkillId)

namespace BattleSystem {

class BattleResonanceConfig final : public Core::Config {
public:
    TARMAC_BATTLERESONANCECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

}  // namespace BattleSystem

TARMAC_DESCRIBE_ROW(BattleSystem::BattleResonanceConfig, TARMAC_BATTLERESONANCECONFIG_FIELDS)
