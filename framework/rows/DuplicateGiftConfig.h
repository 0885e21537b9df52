/*
 * Declares a gift row tied to a duplicate id, with display text, a cost and an award.
 */
#pragma once
// Row of the DuplicateGiftConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// `discount` is a string, so it cannot be used in arithmetic without conversion. `consume` and
// `award` share one nested type, so swapping them compiles unnoticed.
#define TARMAC_DUPLICATEGIFTCONFIG_FIELDS(F) \
    F(int32_t, duplicateId)                       \
    F(std::string, name)                          \
    F(std::string, icon)                          \
    F(std::string, desc)                          \
    F(std::string, discount)                      \
    F(std::vector<std::vector<int32_t>>, consume) \
    F(std::vector<std::vector<int32_t>>, award)

class DuplicateGiftConfig final : public Core::Config {
public:
    TARMAC_DUPLICATEGIFTCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(DuplicateGiftConfig, TARMAC_DUPLICATEGIFTCONFIG_FIELDS)
