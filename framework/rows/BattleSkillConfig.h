/*
 * Declares the settings of one battle skill, its timing, range, display and property ids, and
 * describes them from the same list of 22 fields.
 */
#pragma once
// Row of the BattleSkillConfig table (battle simulation).

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// Plural names do not mark lists here: `initSkillPropertyIds` and `SkillMainEffecteIds` are single
// integers, while `SkillPropertyLevelIds` is a vector. Three names start with a capital, and C++
// tells case apart. Nothing in the types ties the length of `upgradeIcons` to that of
// `upgradeDescs`, so an index valid in one may be out of range in the other.
#define TARMAC_BATTLESKILLCONFIG_FIELDS(F) \
    F(int32_t, skillType)                                        \
    F(std::string, skillName)                                    \
    F(int32_t, skillRangeType)                                   \
    F(bool, isRangeLately)                                       \
    F(std::vector<double>, skillRange)                           \
    F(int32_t, skillDamageType)                                  \
    F(int32_t, skillAttrType)                                    \
    F(double, animTime)                                          \
    F(std::string, icon)                                         \
    F(std::string, sceneIcon)                                    \
    F(std::vector<std::string>, upgradeIcons)                    \
    F(std::vector<std::string>, upgradeDescs)                    \
    F(std::vector<int32_t>, RemoveEffectConditionType)           \
    F(int32_t, initSkillPropertyIds)                             \
    F(std::vector<int32_t>, SkillPropertyLevelIds)               \
    F(int32_t, talentCount)                                      \
    F(float, skillTimeRate)                                      \
    F(double, durSkillStartTime)                                 \
    F(bool, isForceIdle)                                         \
    F(std::vector<std::vector<int32_t>>, droneStarSkillProperty) \
    F(int32_t, SkillMainEffecteIds)                              \
    F(bool, isIgnoreEndPlayAnim)

namespace BattleSystem {

class BattleSkillConfig final : public Core::Config {
public:
    TARMAC_BATTLESKILLCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

}  // namespace BattleSystem

// Invoked after the namespace closes, which is why the class is named with its BattleSystem
// qualifier.
TARMAC_DESCRIBE_ROW(BattleSystem::BattleSkillConfig, TARMAC_BATTLESKILLCONFIG_FIELDS)
