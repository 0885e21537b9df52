/*
 * Declares a row that holds a list of effect ids and a flag.
 */
#pragma once
// Row of the DroneSuitConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// `effectId` is a list despite its singular name, and may be empty.
#define TARMAC_DRONESUITCONFIG_FIELDS(F) \
    F(std::vector<int32_t>, effectId) \
    F(bool, isNormal)

class DroneSuitConfig final : public Core::Config {
public:
    TARMAC_DRONESUITCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(DroneSuitConfig, TARMAC_DRONESUITCONFIG_FIELDS)
