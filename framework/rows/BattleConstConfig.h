/*
 * Declares a row that holds a text value with its description, both kept as strings.
 */
#pragma once
// Row of the BattleConstConfig table (battle simulation).

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// `value` is text even where it spells a number, so its reader has to convert it.
#define TARMAC_BATTLECONSTCONFIG_FIELDS(F) \
    F(std::string, desc)  \
    F(std::string, value)

namespace BattleSystem {

class BattleConstConfig final : public Core::Config {
public:
    TARMAC_BATTLECONSTCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

}  // namespace BattleSystem

TARMAC_DESCRIBE_ROW(BattleSystem::BattleConstConfig, TARMAC_BATTLECONSTCONFIG_FIELDS)
