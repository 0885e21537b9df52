/*
 * Carries a skipType with a list of integers, skipInfo, in a row.
 */
#pragma once
// Row of the SkipGetWayConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// No type ties the length of skipInfo to skipType, so check its size before reading a position.
#define TARMAC_SKIPGETWAYCONFIG_FIELDS(F) \
    F(std::string, name)              \
    F(std::string, icon)              \
    F(std::string, getDesc)           \
    F(int32_t, skipType)              \
    F(std::vector<int32_t>, skipInfo) \
    F(int32_t, targetType)

class SkipGetWayConfig final : public Core::Config {
public:
    TARMAC_SKIPGETWAYCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(SkipGetWayConfig, TARMAC_SKIPGETWAYCONFIG_FIELDS)
