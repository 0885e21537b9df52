/*
 * Declares a quality step with its successor id, cost and initial properties.
 */
#pragma once
// Row of the EquipmentQualityConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// `initProperty` stores floats, unlike the integer `consume`. A float is exact only for whole
// numbers up to 16777216, so 16777217 would be stored as 16777216.
#define TARMAC_EQUIPMENTQUALITYCONFIG_FIELDS(F) \
    F(std::string, name)                             \
    F(int32_t, nextId)                               \
    F(int32_t, quality)                              \
    F(std::string, stageTypeName)                    \
    F(std::vector<std::vector<int32_t>>, consume)    \
    F(std::vector<std::vector<float>>, initProperty)

class EquipmentQualityConfig final : public Core::Config {
public:
    TARMAC_EQUIPMENTQUALITYCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(EquipmentQualityConfig, TARMAC_EQUIPMENTQUALITYCONFIG_FIELDS)
