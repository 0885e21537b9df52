/*
 * Declares a row that gives experience and a property value for a quality and level.
 */
#pragma once
// Row of the DroneChipupgradeConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// `basePropertyValue` is a float, so exact comparison with a double literal can fail: 0.1f does
// not equal 0.1.
#define TARMAC_DRONECHIPUPGRADECONFIG_FIELDS(F) \
    F(int32_t, quality)         \
    F(int32_t, level)           \
    F(int32_t, exp)             \
    F(float, basePropertyValue)

class DroneChipupgradeConfig final : public Core::Config {
public:
    TARMAC_DRONECHIPUPGRADECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(DroneChipupgradeConfig, TARMAC_DRONECHIPUPGRADECONFIG_FIELDS)
