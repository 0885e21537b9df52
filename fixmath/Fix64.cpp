#include "fixmath/Fix64.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "fixmath/BattleFix64Utils.h"
#include "platform/engine/Errors.h"
#include "platform/text/NumberFormat.h"

namespace BattleSystem {

namespace detail {

void ThrowOverflow() { throw Engine::OverflowError(); }
void ThrowDivideByZero() { throw Engine::DivideByZeroError(); }
void ThrowArithmetic(const char* message) { throw Engine::ArithmeticError(message); }
void ThrowAbsOverflow() { throw Engine::OverflowError("The smallest raw value has no non-negative counterpart."); }
void ThrowPowExponentOutOfRange() {
    throw Engine::ArgumentError("The exponent -2147483648 is outside the supported range.", "y");
}
void ThrowBadAsinInput(std::int64_t magnitudeRaw) {
    // The magnitude, not the signed input, in the default double text.
    const double magnitude = static_cast<double>(Fix64::FromRaw(magnitudeRaw));
    throw Engine::ArithmeticError("Bad Asin Input:" + Text::NumberFormat::Format(magnitude, ""));
}

}  // namespace detail

namespace {

constexpr detail::UInt128 Pow10(int exponent) {
    detail::UInt128 result = 1;
    for (int k = 0; k < exponent; ++k) result *= 10;
    return result;
}

// The platform's default float text: the shortest that reads back ("G").
std::string FloatText(float value) { return Text::NumberFormat::Format(value, ""); }

}  // namespace

Fix64::Fix64(const Decimal& value) {
    // Exact: coefficient × 4096 stays below 2^108, and the truncation toward zero happens once.
    const detail::UInt128 magnitude = value.Coefficient() * static_cast<detail::UInt128>(ONE) / Pow10(value.Scale());
    const detail::UInt128 limit = static_cast<detail::UInt128>(detail::kInt64Max) + (value.IsNegative() ? 1 : 0);
    if (magnitude > limit) detail::ThrowOverflow();
    const auto bits = static_cast<std::uint64_t>(magnitude);
    rawValue = static_cast<std::int64_t>(value.IsNegative() ? 0u - bits : bits);
}

Fix64::operator Decimal() const {
    // raw ÷ 4096 = raw × 244140625 ÷ 10^12, with the scale as small as the value allows.
    const bool negative = rawValue < 0;
    const std::uint64_t magnitude =
        negative ? 0u - static_cast<std::uint64_t>(rawValue) : static_cast<std::uint64_t>(rawValue);
    detail::UInt128 coefficient = static_cast<detail::UInt128>(magnitude) * 244140625u;
    std::uint8_t scale = 12;
    while (scale > 0 && coefficient % 10 == 0) {
        coefficient /= 10;
        --scale;
    }
    return Decimal(coefficient, scale, negative);
}

Fix64 Fix64::LerpAngle(Fix64 a, Fix64 b, Fix64 t) {
    const Fix64 threeSix = BattleFix64Utils::threeSix;
    const Fix64 d = b - a;
    Fix64 r = Clamp(d - Floor(d / threeSix) * threeSix, Zero, threeSix);
    if (r > BattleFix64Utils::angle5) r = r - threeSix;
    return a + r * Clamp01(t);
}

int Fix64::RoundToInt(float f) {
    const float rounded = std::nearbyint(f);  // the default rounding mode: ties to even
    if (!(rounded >= -2147483648.0f && rounded < 2147483648.0f)) return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

std::string Fix64::ToString() const { return FloatText(AsFloat()); }

std::string Fix64::ToString(std::string_view format) const {
    try {
        return Text::NumberFormat::Format(AsFloat(), format);
    } catch (const Text::FormatError& error) {
        throw Engine::ArgumentError(fmt::format("Bad float format \"{}\": {}", format, error.what()), "format");
    }
}

std::string Fix64::ToStringRound(int round) const {
    if (round < 0 || round > 15) {
        throw Engine::ArgumentError("The number of decimal places must be between 0 and 15.", "round");
    }
    double value = AsFloat();
    // Scale, round half to even, scale back; values of 1e16 and beyond are whole already.
    if (std::fabs(value) < 1e16) {
        double power10 = 1.0;
        for (int k = 0; k < round; ++k) power10 *= 10.0;
        value = std::nearbyint(value * power10) / power10;
    }
    return FloatText(static_cast<float>(value));
}

}  // namespace BattleSystem
