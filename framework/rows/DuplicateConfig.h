/*
 * Declares one stage row, with its links to other stages, its looks, monsters and awards, and
 * describes it from the same list of 20 fields.
 */
#pragma once
// Row of the DuplicateConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// The star awards are three separate fields and not one list, so code that starts from a star
// count has to choose the field itself. Each is a list of integer lists whose inner lengths the
// type does not fix. `monsterId` is a list too, despite its singular name.
#define TARMAC_DUPLICATECONFIG_FIELDS(F) \
    F(int32_t, preId)                                \
    F(int32_t, noId)                                 \
    F(std::string, name)                             \
    F(int32_t, type)                                 \
    F(bool, isStory)                                 \
    F(int32_t, mapId)                                \
    F(int32_t, sequence)                             \
    F(int32_t, nextId)                               \
    F(std::string, bgIcon)                           \
    F(std::string, bgEffect)                         \
    F(std::vector<int32_t>, monsterId)               \
    F(std::vector<std::vector<int32_t>>, star1Award) \
    F(std::vector<std::vector<int32_t>>, star2Award) \
    F(std::vector<std::vector<int32_t>>, star3Award) \
    F(std::vector<std::vector<int32_t>>, dropAward)  \
    F(int32_t, unlockModule)                         \
    F(int32_t, recover)                              \
    F(int32_t, actionMedalLimit)                     \
    F(bool, isReward)                                \
    F(int32_t, startGuide)

class DuplicateConfig final : public Core::Config {
public:
    TARMAC_DUPLICATECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(DuplicateConfig, TARMAC_DUPLICATECONFIG_FIELDS)
