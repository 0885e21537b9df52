/*
 * Declares a row of display texts, icons and lists of ids, with the members and the description
 * taken from one field list.
 */
#pragma once
// Row of the BattleModuleConfig table (battle simulation).

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// `resonanceId` is a list despite its singular name. `effects` nests 64-bit numbers, while the
// other numeric lists hold 32-bit ones, so copying between them can narrow values.
#define TARMAC_BATTLEMODULECONFIG_FIELDS(F) \
    F(std::string, name)                          \
    F(std::string, icon)                          \
    F(std::string, sceneIcon)                     \
    F(std::vector<std::vector<int64_t>>, effects) \
    F(std::vector<int32_t>, resonanceId)          \
    F(std::vector<std::string>, descs)            \
    F(std::vector<int32_t>, pertainBattleTypes)

namespace BattleSystem {

class BattleModuleConfig final : public Core::Config {
public:
    TARMAC_BATTLEMODULECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

}  // namespace BattleSystem

TARMAC_DESCRIBE_ROW(BattleSystem::BattleModuleConfig, TARMAC_BATTLEMODULECONFIG_FIELDS)
