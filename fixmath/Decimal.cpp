/*
 * Builds, compares and prints decimals; FromParts checks both ranges before it calls the private
 * constructor, which checks nothing, and the scale is kept as given until a comparison reduces
 * copies.
 */
#include "fixmath/Decimal.h"

#include <algorithm>
#include <utility>

#include "platform/engine/Errors.h"

namespace BattleSystem {

namespace {

// Coefficient and scale with the trailing zeros removed: one representation per value.
std::pair<detail::UInt128, std::uint8_t> Canonical(detail::UInt128 coefficient, std::uint8_t scale) {
    // The scale test also ends the loop for zero, which 10 always divides; 50 at scale 2 becomes 5
    // at scale 1.
    while (scale > 0 && coefficient % 10 == 0) {
        coefficient /= 10;
        --scale;
    }
    return {coefficient, scale};
}

}  // namespace

Decimal Decimal::FromParts(detail::UInt128 coefficient, std::uint8_t scale, bool negative) {
    if (coefficient >= CoefficientLimit) {
        throw Engine::ArgumentError("The coefficient must be below 2^96.", "coefficient");
    }
    if (scale > MaxScale) {
        throw Engine::ArgumentError("The scale must be between 0 and 28.", "scale");
    }
    return Decimal(coefficient, scale, negative);
}

bool operator==(const Decimal& a, const Decimal& b) {
    // IsNegative ignores the sign of a zero, so comparing negative_ directly would split equal
    // zeros.
    if (a.IsNegative() != b.IsNegative()) return false;
    return Canonical(a.coefficient_, a.scale_) == Canonical(b.coefficient_, b.scale_);
}

std::string Decimal::ToString() const {
    std::string digits;
    detail::UInt128 rest = coefficient_;
    // Runs at least once, so a zero coefficient still yields a digit; digits come lowest first.
    do {
        digits.push_back(static_cast<char>('0' + static_cast<int>(rest % 10)));
        rest /= 10;
    } while (rest != 0);
    while (digits.size() <= scale_) digits.push_back('0');  // at least one digit before the point
    std::reverse(digits.begin(), digits.end());
    // For 5 at scale 2 the padded digits are "005", giving "0.05".
    if (scale_ > 0) digits.insert(digits.size() - scale_, 1, '.');
    if (IsNegative()) digits.insert(digits.begin(), '-');
    return digits;
}

}  // namespace BattleSystem
