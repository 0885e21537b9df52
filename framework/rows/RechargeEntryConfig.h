/*
 * Sets a float price beside identifiers, text and three nested integer lists in a row.
 */
#pragma once
// Row of the RechargeEntryConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// price is a binary float: 4.99 is held as about 4.9899998, so multiplying by 100 and cutting the
// fraction gives 498. Round instead of truncating when whole units are needed.
#define TARMAC_RECHARGEENTRYCONFIG_FIELDS(F) \
    F(std::string, name)                                 \
    F(int32_t, module)                                   \
    F(float, price)                                      \
    F(int32_t, rechargeId)                               \
    F(std::string, icon)                                 \
    F(std::vector<std::vector<int32_t>>, gold)           \
    F(std::vector<std::vector<int32_t>>, firstExtraGold) \
    F(std::vector<std::vector<int32_t>>, extraGold)

class RechargeEntryConfig final : public Core::Config {
public:
    TARMAC_RECHARGEENTRYCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(RechargeEntryConfig, TARMAC_RECHARGEENTRYCONFIG_FIELDS)
