/*
 * Extends the common effect row with the fields of an effect that works at intervals, and
 * describes own and inherited columns together.
 */
#pragma once
// Row of the BattleIntervalEffectConfig table (battle simulation). Its own columns come first, then those of BattleEffectConfig.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"
#include "framework/rows/BattleEffectConfig.h"

#define TARMAC_BATTLEINTERVALEFFECTCONFIG_FIELDS(F) \
    F(double, hurtValue)                     \
    F(double, skillCoeff)                    \
    F(double, baseValue)                     \
    F(double, triggerProbability)            \
    F(bool, isHit)                           \
    F(int32_t, intervalType)                 \
    F(double, interval)                      \
    F(int32_t, num)                          \
    F(std::vector<int64_t>, addSelfEffectId) \
    F(int32_t, attrType)                     \
    F(int32_t, skillStateType)               \
    F(double, limitMaxDamage)                \
    F(int32_t, assignSid)                    \
    F(bool, isImmediatelyTrigger)

namespace BattleSystem {

// Only the own list is expanded in the class. Expanding the base list here as well would declare
// second copies that hide the inherited members.
class BattleIntervalEffectConfig final : public BattleEffectConfig {
public:
    TARMAC_BATTLEINTERVALEFFECTCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

}  // namespace BattleSystem

// Joins 14 own columns and 17 inherited ones, 31 in all; the own list is passed first, to match
// the column order.
TARMAC_DESCRIBE_DERIVED_ROW(BattleSystem::BattleIntervalEffectConfig, TARMAC_BATTLEINTERVALEFFECTCONFIG_FIELDS, TARMAC_BATTLEEFFECTCONFIG_FIELDS)
