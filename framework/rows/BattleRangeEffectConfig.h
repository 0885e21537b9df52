/*
 * Extends the common effect row with the many settings of an effect that searches, moves, collides
 * and hits, and describes own and inherited columns as one row.
 */
#pragma once
// Row of the BattleRangeEffectConfig table (battle simulation). Its own columns come first, then those of BattleEffectConfig.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"
#include "framework/rows/BattleEffectConfig.h"

// Seven of these fields also appear, with the same types, in the BattleIntervalEffectConfig list:
// interval, num, baseValue, skillCoeff, skillStateType, assignSid and isImmediatelyTrigger. Each
// class declares its own, so they cannot be read through a BattleEffectConfig pointer, and a
// change of type in one list does not reach the other. Nested lists such as `moveParam` may have
// inner lists of different lengths, even empty ones, so check both levels before indexing.
#define TARMAC_BATTLERANGEEFFECTCONFIG_FIELDS(F) \
    F(int32_t, typeLevel)                                   \
    F(std::vector<double>, effectVolumes)                   \
    F(int32_t, searchType)                                  \
    F(int32_t, moveType)                                    \
    F(std::vector<std::vector<double>>, moveParam)          \
    F(int32_t, moveDirType)                                 \
    F(double, interval)                                     \
    F(int32_t, num)                                         \
    F(double, baseValue)                                    \
    F(double, skillCoeff)                                   \
    F(int32_t, skillStateType)                              \
    F(int64_t, hitEffectId)                                 \
    F(std::vector<double>, hitEffectPosOffset)              \
    F(std::vector<std::vector<double>>, collision)          \
    F(std::vector<std::string>, collisionTarget)            \
    F(std::vector<int32_t>, triggerType)                    \
    F(int32_t, rangeSubType)                                \
    F(bool, isSingleAttack)                                 \
    F(std::vector<double>, repelDir)                        \
    F(int64_t, belongSkillId)                               \
    F(std::vector<std::vector<int32_t>>, addLimitedData)    \
    F(int64_t, addLimitedSkillId)                           \
    F(bool, isRepel)                                        \
    F(bool, isSingleTraction)                               \
    F(bool, isImmediatelyTrigger)                           \
    F(int32_t, intervalFrame)                               \
    F(int64_t, searchConifgId)                              \
    F(std::vector<double>, searchOffset)                    \
    F(std::vector<std::vector<double>>, directionParam)     \
    F(double, multEffectDirAngle)                           \
    F(std::vector<double>, moveCreateEffect)                \
    F(int32_t, skillDamageType)                             \
    F(int32_t, assignSid)                                   \
    F(int64_t, circleGroupEffectId)                         \
    F(std::vector<std::vector<double>>, circleGroupOffsets) \
    F(double, circleGroupInterval)                          \
    F(int32_t, circleGroupEndPolicy)                        \
    F(int32_t, circleGroupMoveMode)                         \
    F(double, circleGroupRadius)                            \
    F(int32_t, circleGroupMode)

namespace BattleSystem {

// Final, unlike its base. None of the own names repeats a name from the base list; a repeated one
// would compile but hide the inherited member, leaving two separate values under one name.
class BattleRangeEffectConfig final : public BattleEffectConfig {
public:
    TARMAC_BATTLERANGEEFFECTCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

}  // namespace BattleSystem

// The 40 own columns come before the 17 inherited ones, 57 in all. In the object itself the base
// part is normally laid out first, so column order must not be taken for memory order.
TARMAC_DESCRIBE_DERIVED_ROW(BattleSystem::BattleRangeEffectConfig, TARMAC_BATTLERANGEEFFECTCONFIG_FIELDS, TARMAC_BATTLEEFFECTCONFIG_FIELDS)
