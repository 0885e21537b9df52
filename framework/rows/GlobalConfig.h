/*
 * Stores a row as two strings, so code that wants a number from Value has to convert the text
 * itself.
 */
#pragma once
// Row of the GlobalConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

#define TARMAC_GLOBALCONFIG_FIELDS(F) \
    F(std::string, Desc)  \
    F(std::string, Value)

class GlobalConfig final : public Core::Config {
public:
    TARMAC_GLOBALCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(GlobalConfig, TARMAC_GLOBALCONFIG_FIELDS)
