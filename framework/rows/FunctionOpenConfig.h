/*
 * Makes a row of text and integer fields, where unlockCom is a list of strings rather than one
 * string.
 */
#pragma once
// Row of the FunctionOpenConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// showUnlockIcon is text, not a bool, so code has to compare or inspect the string to make a
// decision.
#define TARMAC_FUNCTIONOPENCONFIG_FIELDS(F) \
    F(std::string, desc)                   \
    F(std::string, tip)                    \
    F(std::string, showUnlockIcon)         \
    F(std::vector<std::string>, unlockCom) \
    F(int32_t, level)                      \
    F(int32_t, duplicateSid)               \
    F(std::string, newOpenKey)

class FunctionOpenConfig final : public Core::Config {
public:
    TARMAC_FUNCTIONOPENCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(FunctionOpenConfig, TARMAC_FUNCTIONOPENCONFIG_FIELDS)
