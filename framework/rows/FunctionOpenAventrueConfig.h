/*
 * Combines text, numbers and a nested award list in a row, with the field list shared by class and
 * description.
 */
#pragma once
// Row of the FunctionOpenAventrueConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// type is an int32_t and istype a bool; mixing them up still compiles, and a type of 2 would turn
// into true.
#define TARMAC_FUNCTIONOPENAVENTRUECONFIG_FIELDS(F) \
    F(int32_t, type)                            \
    F(std::string, name)                        \
    F(std::string, desc)                        \
    F(std::string, help)                        \
    F(std::string, icon)                        \
    F(std::vector<std::vector<int32_t>>, award) \
    F(bool, istype)

class FunctionOpenAventrueConfig final : public Core::Config {
public:
    TARMAC_FUNCTIONOPENAVENTRUECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(FunctionOpenAventrueConfig, TARMAC_FUNCTIONOPENAVENTRUECONFIG_FIELDS)
