/*
 * Declares one piece of equipment as a row of display text, integer properties and reward lists,
 * described from the same field list.
 */
#pragma once
// Row of the EquipmentConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// `slots` is a single integer despite its plural name, while `getWay` is a list despite its
// singular one.
#define TARMAC_EQUIPMENTCONFIG_FIELDS(F) \
    F(std::string, name)                             \
    F(std::string, desc)                             \
    F(std::string, icon)                             \
    F(int32_t, qualityId)                            \
    F(int32_t, slots)                                \
    F(int32_t, stage)                                \
    F(std::vector<int32_t>, getWay)                  \
    F(std::vector<std::vector<int32_t>>, baseReward)

class EquipmentConfig final : public Core::Config {
public:
    TARMAC_EQUIPMENTCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(EquipmentConfig, TARMAC_EQUIPMENTCONFIG_FIELDS)
