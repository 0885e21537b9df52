/*
 * Checks a decimal number built from a coefficient, a scale and a sign. Equality goes by value
 * while text keeps the given scale, so 0.5 and 0.50 are equal yet print differently, and parts
 * outside the format raise an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "fixmath/Decimal.h"
#include "platform/engine/Errors.h"

namespace {

using BattleSystem::Decimal;

TEST(Decimal, EqualityComparesValues) {
    EXPECT_EQ(Decimal::FromParts(5, 1), Decimal::FromParts(50, 2));
    EXPECT_EQ(Decimal::FromParts(0, 3, true), Decimal(std::int64_t{0}));  // negative zero is zero
    EXPECT_EQ(Decimal(std::int64_t{7}), Decimal::FromParts(7000, 3));
    EXPECT_FALSE(Decimal::FromParts(5, 1) == Decimal::FromParts(5, 1, true));
    EXPECT_FALSE(Decimal::FromParts(5, 1) == Decimal::FromParts(5, 2));
    EXPECT_FALSE(Decimal::FromParts(0, 0, true).IsNegative());
}

TEST(Decimal, TextKeepsTheScale) {
    struct Case {
        Decimal value;
        std::string text;
    } cases[] = {
        {Decimal::FromParts(5, 1), "0.5"},
        {Decimal::FromParts(50, 2, true), "-0.50"},
        {Decimal::FromParts(1, 28), "0.0000000000000000000000000001"},
        {Decimal(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808"},
        {Decimal::FromParts(Decimal::CoefficientLimit - 1, 0), "79228162514264337593543950335"},
        {Decimal::FromParts(Decimal::CoefficientLimit - 1, 28), "7.9228162514264337593543950335"},
        {Decimal(), "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.ToString(), c.text);
}

// Both limits are tested from each side. CoefficientLimit is exclusive, so the largest coefficient
// is 79228162514264337593543950335, or 2^96 − 1, and 28 is the last scale accepted.
TEST(Decimal, RejectsPartsOutsideTheFormat) {
    EXPECT_THROW(Decimal::FromParts(Decimal::CoefficientLimit, 0), Engine::ArgumentError);
    EXPECT_THROW(Decimal::FromParts(1, 29), Engine::ArgumentError);
    EXPECT_NO_THROW(Decimal::FromParts(Decimal::CoefficientLimit - 1, 28));
}

}  // namespace
