/*
 * Stores a positive and a negative side in a row, each with its own icon, description and effect.
 */
#pragma once
// Row of the RescueEffectConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// The effects are int32_t while icons and descriptions are text; keep the sides matched when
// reading them.
#define TARMAC_RESCUEEFFECTCONFIG_FIELDS(F) \
    F(std::string, name)         \
    F(std::string, positiveIcon) \
    F(std::string, negativeIcon) \
    F(std::string, positiveDesc) \
    F(std::string, negativeDesc) \
    F(int32_t, positiveEffect)   \
    F(int32_t, negativeEffect)   \
    F(std::string, televisionBG)

class RescueEffectConfig final : public Core::Config {
public:
    TARMAC_RESCUEEFFECTCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(RescueEffectConfig, TARMAC_RESCUEEFFECTCONFIG_FIELDS)
