/*
 * Declares the fixed properties of one drone chip as a row of plain numbers and two strings.
 */
#pragma once
// Row of the DroneChipConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// `position`, `quality` and `levelCap` are bare integers; the row checks no range, so their users
// must.
#define TARMAC_DRONECHIPCONFIG_FIELDS(F) \
    F(std::string, name)      \
    F(int32_t, droneId)       \
    F(int32_t, quality)       \
    F(int32_t, levelCap)      \
    F(int32_t, position)      \
    F(int32_t, suitId)        \
    F(int32_t, decomposeBack) \
    F(std::string, icon)

class DroneChipConfig final : public Core::Config {
public:
    TARMAC_DRONECHIPCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(DroneChipConfig, TARMAC_DRONECHIPCONFIG_FIELDS)
