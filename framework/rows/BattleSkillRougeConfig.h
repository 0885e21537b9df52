/*
 * Declares a selectable skill row with display text, a weight and links to other ids.
 */
#pragma once
// Row of the BattleSkillRougeConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// `preIds` and `repelIds` are lists, whereas `replaceId` holds one id.
#define TARMAC_BATTLESKILLROUGECONFIG_FIELDS(F) \
    F(int64_t, initId)                \
    F(std::string, name)              \
    F(std::string, des)               \
    F(std::string, icon)              \
    F(std::string, smallIcon)         \
    F(std::vector<int64_t>, preIds)   \
    F(std::vector<int64_t>, repelIds) \
    F(int64_t, replaceId)             \
    F(int32_t, weight)                \
    F(bool, isUnlock)                 \
    F(std::string, skillName)         \
    F(int32_t, recommendLevel)

// Unlike the other skill row, this class is declared at global scope, so code must name it without
// the BattleSystem qualifier.
class BattleSkillRougeConfig final : public Core::Config {
public:
    TARMAC_BATTLESKILLROUGECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(BattleSkillRougeConfig, TARMAC_BATTLESKILLROUGECONFIG_FIELDS)
