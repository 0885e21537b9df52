/*
 * Gives a row one list of strings for each of 39 currency codes, written as separate members
 * instead of a map. Both the class and its description draw on the same list, so another currency
 * takes one new entry there.
 */
#pragma once
// Row of the RechargeExchangeConfig table.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ConfigRow.h"

// The codes are member names, so a code known only at run time, such as "EUR" in a string, cannot
// pick its field without some lookup by name. The values are text and must be parsed before
// arithmetic. The lists are independent: USD may hold three strings and JPY two, so index 2 would
// be valid only for USD.
#define TARMAC_RECHARGEEXCHANGECONFIG_FIELDS(F) \
    F(std::vector<std::string>, CNY) \
    F(std::vector<std::string>, JPY) \
    F(std::vector<std::string>, USD) \
    F(std::vector<std::string>, AUD) \
    F(std::vector<std::string>, GBP) \
    F(std::vector<std::string>, CAD) \
    F(std::vector<std::string>, TWD) \
    F(std::vector<std::string>, EUR) \
    F(std::vector<std::string>, CHF) \
    F(std::vector<std::string>, CZK) \
    F(std::vector<std::string>, DKK) \
    F(std::vector<std::string>, HKD) \
    F(std::vector<std::string>, HUF) \
    F(std::vector<std::string>, NOK) \
    F(std::vector<std::string>, NZD) \
    F(std::vector<std::string>, PLN) \
    F(std::vector<std::string>, SEK) \
    F(std::vector<std::string>, SGD) \
    F(std::vector<std::string>, THB) \
    F(std::vector<std::string>, PHP) \
    F(std::vector<std::string>, MXN) \
    F(std::vector<std::string>, ILS) \
    F(std::vector<std::string>, RUB) \
    F(std::vector<std::string>, KRW) \
    F(std::vector<std::string>, VND) \
    F(std::vector<std::string>, IDR) \
    F(std::vector<std::string>, CLP) \
    F(std::vector<std::string>, MYR) \
    F(std::vector<std::string>, BRL) \
    F(std::vector<std::string>, AED) \
    F(std::vector<std::string>, BDT) \
    F(std::vector<std::string>, PEN) \
    F(std::vector<std::string>, RON) \
    F(std::vector<std::string>, SAR) \
    F(std::vector<std::string>, INR) \
    F(std::vector<std::string>, ISK) \
    F(std::vector<std::string>, BGN) \
    F(std::vector<std::string>, ARS) \
    F(std::vector<std::string>, MOP)

class RechargeExchangeConfig final : public Core::Config {
public:
    TARMAC_RECHARGEEXCHANGECONFIG_FIELDS(TARMAC_DECLARE_FIELD)
};

TARMAC_DESCRIBE_ROW(RechargeExchangeConfig, TARMAC_RECHARGEEXCHANGECONFIG_FIELDS)
