/*
 * Brings text, numbers and both flat and nested lists together in a row.
 */
#pragma once
// Row of the StoneConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// desVal is a flat list of floats, but property nests them, so property[0] is itself a list.
// effectSkill and effect share a type and are easily swapped without a compile error.
#define TARMAC_STONECONFIG_FIELDS(F) \
    F(std::string, name)                         \
    F(std::string, icon)                         \
    F(std::string, desc)                         \
    F(std::vector<float>, desVal)                \
    F(int32_t, slots)                            \
    F(int32_t, quality)                          \
    F(int32_t, groupId)                          \
    F(bool, isRare)                              \
    F(std::vector<int32_t>, effectSkill)         \
    F(std::vector<std::vector<float>>, property) \
    F(std::vector<int32_t>, effect)

class StoneConfig final : public Core::Config {
public:
    TARMAC_STONECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(StoneConfig, TARMAC_STONECONFIG_FIELDS)
