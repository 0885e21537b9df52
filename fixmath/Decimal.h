#pragma once
// Decimal: an exact decimal number of the 128-bit decimal kind (a sign, a 96-bit coefficient and a
// scale from 0 to 28; value = ±coefficient / 10^scale). It exists for Fix64's decimal conversions
// and its `Precision` constant, and does only what they need: build, inspect, compare, print.
//
//   Decimal half = Decimal::FromParts(5, 1);          // 0.5
//   Fix64 f = Fix64(half);                             // raw 2048
//   Decimal back = static_cast<Decimal>(f);            // 0.5 again, exactly
//
// Equality compares values, not representations: 0.5 (5, scale 1) equals 0.50 (50, scale 2), and a
// negative zero equals zero. ToString keeps the scale's digits ("0.50"), as the decimal type does.

#include <cstdint>
#include <string>

#include "fixmath/detail/RawMath.h"

namespace BattleSystem {

class Decimal final {
public:
    static constexpr std::uint8_t MaxScale = 28;
    // 2^96: every coefficient is below it.
    static constexpr detail::UInt128 CoefficientLimit = detail::UInt128{1} << 96;

    constexpr Decimal() = default;
    // A whole number (scale 0).
    explicit constexpr Decimal(std::int64_t value)
        : coefficient_(value < 0 ? detail::UInt128{0u - static_cast<std::uint64_t>(value)}
                                 : detail::UInt128{static_cast<std::uint64_t>(value)}),
          negative_(value < 0) {}

    // ±coefficient / 10^scale. Raises Engine::ArgumentError when the coefficient is 2^96 or more or
    // the scale is above 28.
    static Decimal FromParts(detail::UInt128 coefficient, std::uint8_t scale, bool negative = false);

    constexpr detail::UInt128 Coefficient() const { return coefficient_; }
    constexpr std::uint8_t Scale() const { return scale_; }
    // True for a negative value; a zero is never reported negative.
    constexpr bool IsNegative() const { return negative_ && coefficient_ != 0; }

    friend bool operator==(const Decimal& a, const Decimal& b);

    // Digits with a full stop before the last `Scale()` of them, "-" for negative values.
    std::string ToString() const;

private:
    friend class Fix64;
    constexpr Decimal(detail::UInt128 coefficient, std::uint8_t scale, bool negative)
        : coefficient_(coefficient), scale_(scale), negative_(negative) {}

    detail::UInt128 coefficient_ = 0;
    std::uint8_t scale_ = 0;
    bool negative_ = false;
};

}  // namespace BattleSystem
