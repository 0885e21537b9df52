/*
 * Mixes integers, a float and two differently shaped lists in a row.
 */
#pragma once
// Row of the RechargeDirectGiftEntryConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// discount is a float, so 0.7 is held only approximately and does not equal the double 0.7. award
// is a list of lists, while awardSid is flat.
#define TARMAC_RECHARGEDIRECTGIFTENTRYCONFIG_FIELDS(F) \
    F(int32_t, preId)                           \
    F(int32_t, rechargeId)                      \
    F(std::vector<std::vector<int32_t>>, award) \
    F(int32_t, limit)                           \
    F(float, discount)                          \
    F(int32_t, awardType)                       \
    F(std::vector<int32_t>, awardSid)

class RechargeDirectGiftEntryConfig final : public Core::Config {
public:
    TARMAC_RECHARGEDIRECTGIFTENTRYCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(RechargeDirectGiftEntryConfig, TARMAC_RECHARGEDIRECTGIFTENTRYCONFIG_FIELDS)
