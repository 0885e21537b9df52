/*
 * Declares the row of a buff dropped in a scene, mostly display text and icons.
 */
#pragma once
// Row of the BattleSceneBuffDropConfig table (battle simulation).

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// `buffId` is a column of its own, separate from the `id` that rows inherit from Core::Config, so
// the two may differ.
#define TARMAC_BATTLESCENEBUFFDROPCONFIG_FIELDS(F) \
    F(int64_t, buffId)       \
    F(std::string, name)     \
    F(std::string, buffIcon) \
    F(std::string, buffImg)  \
    F(std::string, buffDesc) \
    F(bool, isGain)

namespace BattleSystem {

class BattleSceneBuffDropConfig final : public Core::Config {
public:
    TARMAC_BATTLESCENEBUFFDROPCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

}  // namespace BattleSystem

TARMAC_DESCRIBE_ROW(BattleSystem::BattleSceneBuffDropConfig, TARMAC_BATTLESCENEBUFFDROPCONFIG_FIELDS)
