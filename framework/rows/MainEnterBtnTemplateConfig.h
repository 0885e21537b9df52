/*
 * Groups three strings in a row; since they share a type, the compiler cannot notice when one is
 * used in place of another.
 */
#pragma once
// Row of the MainEnterBtnTemplateConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

#define TARMAC_MAINENTERBTNTEMPLATECONFIG_FIELDS(F) \
    F(std::string, name)   \
    F(std::string, icon)   \
    F(std::string, effect)

class MainEnterBtnTemplateConfig final : public Core::Config {
public:
    TARMAC_MAINENTERBTNTEMPLATECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(MainEnterBtnTemplateConfig, TARMAC_MAINENTERBTNTEMPLATECONFIG_FIELDS)
