#pragma once
// Row of the BattleSummonEffectConfig table (battle simulation). Its own columns come first, then those of BattleEffectConfig.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"
#include "framework/rows/BattleEffectConfig.h"

#define TARMAC_BATTLESUMMONEFFECTCONFIG_FIELDS(F) \
    F(std::vector<int32_t>, summonIds)             \
    F(int32_t, initPosTypes)                       \
    F(std::vector<std::vector<float>>, pointArgss) \
    F(double, durTime)                             \
    F(std::vector<int64_t>, skillIds)

namespace BattleSystem {

class BattleSummonEffectConfig final : public BattleEffectConfig {
public:
    TARMAC_BATTLESUMMONEFFECTCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

}  // namespace BattleSystem

TARMAC_DESCRIBE_DERIVED_ROW(BattleSystem::BattleSummonEffectConfig, TARMAC_BATTLESUMMONEFFECTCONFIG_FIELDS, TARMAC_BATTLEEFFECTCONFIG_FIELDS)
