/*
 * Keeps one table of floats and six tables of integers in a row, all named once in a shared field
 * list.
 */
#pragma once
// Row of the EquipmentUpgradeConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// The element types matter: initProperty holds floats because an int32_t would cut 1.5 to 1.
#define TARMAC_EQUIPMENTUPGRADECONFIG_FIELDS(F) \
    F(std::vector<std::vector<float>>, initProperty)     \
    F(std::vector<std::vector<int32_t>>, helmetConsume)  \
    F(std::vector<std::vector<int32_t>>, clotheConsume)  \
    F(std::vector<std::vector<int32_t>>, footConsume)    \
    F(std::vector<std::vector<int32_t>>, armConsume)     \
    F(std::vector<std::vector<int32_t>>, trouserConsume) \
    F(std::vector<std::vector<int32_t>>, gloveConsume)

class EquipmentUpgradeConfig final : public Core::Config {
public:
    TARMAC_EQUIPMENTUPGRADECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(EquipmentUpgradeConfig, TARMAC_EQUIPMENTUPGRADECONFIG_FIELDS)
