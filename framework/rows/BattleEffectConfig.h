/*
 * Declares the fields common to battle effects, both as a row type of its own and as the base
 * class of more specific effect rows.
 */
#pragma once
// Row of the BattleEffectConfig table (battle simulation).

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// The macro stays defined after this header because derived rows pass it on to describe their
// inherited columns. A field added here therefore reaches their descriptions too.
#define TARMAC_BATTLEEFFECTCONFIG_FIELDS(F) \
    F(std::string, effectName)                         \
    F(int32_t, type)                                   \
    F(double, delayTime)                               \
    F(int32_t, subType)                                \
    F(std::vector<int32_t>, effectStatus)              \
    F(double, duration)                                \
    F(int64_t, effectPathId)                           \
    F(std::vector<std::vector<float>>, createPosParam) \
    F(int32_t, createPosType)                          \
    F(int32_t, addType)                                \
    F(int32_t, addJudgeType)                           \
    F(int32_t, overlayNum)                             \
    F(std::vector<int32_t>, notAddSOType)              \
    F(int64_t, audioID)                                \
    F(std::vector<int64_t>, hitAudioId)                \
    F(bool, isDeathClear)                              \
    F(double, addChance)

namespace BattleSystem {

// Not final, since other rows derive from it. Copying a derived row into a BattleEffectConfig by
// value would drop the derived fields, so pass it by pointer or reference.
class BattleEffectConfig : public Core::Config {
public:
    TARMAC_BATTLEEFFECTCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

}  // namespace BattleSystem

TARMAC_DESCRIBE_ROW(BattleSystem::BattleEffectConfig, TARMAC_BATTLEEFFECTCONFIG_FIELDS)
