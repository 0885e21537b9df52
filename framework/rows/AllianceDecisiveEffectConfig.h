/*
 * Declares a plain data row from a field list that is written once and expanded twice, for the
 * members and for the row description.
 */
#pragma once
// Row of the AllianceDecisiveEffectConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// No separators stand between the entries, so each expansion of F must be complete in itself.
#define TARMAC_ALLIANCEDECISIVEEFFECTCONFIG_FIELDS(F) \
    F(std::string, name)         \
    F(std::string, positiveIcon) \
    F(std::string, positiveDesc) \
    F(int32_t, positiveEffect)

class AllianceDecisiveEffectConfig final : public Core::Config {
public:
    TARMAC_ALLIANCEDECISIVEEFFECTCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(AllianceDecisiveEffectConfig, TARMAC_ALLIANCEDECISIVEEFFECTCONFIG_FIELDS)
