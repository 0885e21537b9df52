#pragma once
// Row of the BattleMapEventConfig table (battle simulation).

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

#define TARMAC_BATTLEMAPEVENTCONFIG_FIELDS(F) \
    F(int32_t, eventType)                                   \
    F(std::vector<std::vector<double>>, monsterGroup)       \
    F(std::vector<double>, attrCoeff)                       \
    F(std::vector<std::vector<double>>, randomMonsterGroup)

namespace BattleSystem {

class BattleMapEventConfig final : public Core::Config {
public:
    TARMAC_BATTLEMAPEVENTCONFIG_FIELDS(TARMAC_DECLARE_FIELD)

    BattleMapEventConfig() = default;
    // An event row that does not come from a table. `monsterGroup` starts as an empty array.
    BattleMapEventConfig(int64_t id, int32_t type, std::vector<std::vector<double>> randomGroups,
                         std::vector<double> coefficients)
        : eventType(type), attrCoeff(std::move(coefficients)), randomMonsterGroup(std::move(randomGroups)) {
        this->id = id;
    }
};

}  // namespace BattleSystem

TARMAC_DESCRIBE_ROW(BattleSystem::BattleMapEventConfig, TARMAC_BATTLEMAPEVENTCONFIG_FIELDS)
