/*
 * Declares a row that pairs a model's name with its path, as text.
 */
#pragma once
// Row of the BattleResourcesConfig table (battle simulation).

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// Both fields are plain strings; the row itself opens no file and holds no loaded model.
#define TARMAC_BATTLERESOURCESCONFIG_FIELDS(F) \
    F(std::string, modelName) \
    F(std::string, modelPath)

namespace BattleSystem {

class BattleResourcesConfig final : public Core::Config {
public:
    TARMAC_BATTLERESOURCESCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

}  // namespace BattleSystem

TARMAC_DESCRIBE_ROW(BattleSystem::BattleResourcesConfig, TARMAC_BATTLERESOURCESCONFIG_FIELDS)
