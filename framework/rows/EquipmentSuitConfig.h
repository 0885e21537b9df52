/*
 * Defines a row type from one field list, which serves both the class body and the row
 * description, so the two cannot drift apart.
 */
#pragma once
// Row of the EquipmentSuitConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

#define TARMAC_EQUIPMENTSUITCONFIG_FIELDS(F) \
    F(int32_t, quality)                              \
    F(std::vector<std::vector<float>>, suitProperty)

class EquipmentSuitConfig final : public Core::Config {
public:
    TARMAC_EQUIPMENTSUITCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(EquipmentSuitConfig, TARMAC_EQUIPMENTSUITCONFIG_FIELDS)
