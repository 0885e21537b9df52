/*
 * Pairs two signed integers in a row; comparing limitCount with an unsigned count would turn -1
 * into 4294967295.
 */
#pragma once
// Row of the PlayerCounterConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

#define TARMAC_PLAYERCOUNTERCONFIG_FIELDS(F) \
    F(int32_t, type)       \
    F(int32_t, limitCount)

class PlayerCounterConfig final : public Core::Config {
public:
    TARMAC_PLAYERCOUNTERCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(PlayerCounterConfig, TARMAC_PLAYERCOUNTERCONFIG_FIELDS)
