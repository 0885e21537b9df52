#include "platform/text/detail/DecimalDigits.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <system_error>

namespace Text::detail {
namespace {

// A double's exact decimal expansion has at most 767 significant digits; asking for more only
// appends zeros, so this many digits are the exact value.
constexpr int kExactDigits = 780;
// Extra digits asked for beyond the ones that must be exact; see Truncated.
constexpr int kGuardDigits = 8;
constexpr int kCustomDoubleDigits = 15;
constexpr int kCustomFloatDigits = 7;

void StripTrailingZeros(DecimalDigits& number) {
    while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
    if (number.digits.empty()) number.scale = 0;
}

// Reads std::to_chars' scientific text ("1.2345e+03", "5e-324") of a positive finite value.
DecimalDigits FromScientific(const char* first, const char* last) {
    DecimalDigits number;
    const char* p = first;
    for (; p != last && *p != 'e'; ++p)
        if (*p != '.') number.digits.push_back(*p);
    int exponent = 0;
    if (p != last) {
        ++p;
        if (p != last && *p == '+') ++p;
        std::from_chars(p, last, exponent);
    }
    number.scale = exponent + 1;
    StripTrailingZeros(number);
    return number;
}

template <class T>
DecimalDigits ScientificDigits(T magnitude, int significant) {
    char buffer[kExactDigits + 32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, significant - 1);
    return FromScientific(buffer, result.ptr);
}

// An upper bound of the significant digits of the exact decimal expansion of a positive finite
// `magnitude` whose scale is about `scale`: m × 2^-k with m odd has exactly k fraction digits.
int ExactSignificantDigits(double magnitude, int scale) {
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    const int zeroBits = std::countr_zero(mantissa);
    exponent += zeroBits;
    const int fractionDigits = exponent < 0 ? -exponent : 0;
    return std::clamp(fractionDigits + scale + 1, 1, kExactDigits);
}

template <class T>
DecimalDigits ShortestDigits(T magnitude) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    return FromScientific(buffer, result.ptr);
}

}  // namespace

void RoundHalfAwayFromZero(DecimalDigits& number, int keep) {
    if (keep >= static_cast<int>(number.digits.size())) return;
    if (keep < 0) {
        number = {};
        return;
    }
    const bool up = number.digits[static_cast<size_t>(keep)] >= '5';
    number.digits.resize(static_cast<size_t>(keep));
    if (up) {
        while (!number.digits.empty() && number.digits.back() == '9') number.digits.pop_back();
        if (number.digits.empty()) {
            // Every kept digit was a nine, or none was kept: 0.99…9 × 10^scale rounds up to
            // 1 × 10^scale, which is 0.1 × 10^(scale + 1).
            number.digits = "1";
            ++number.scale;
        } else {
            ++number.digits.back();
        }
    }
    StripTrailingZeros(number);
}

void AppendExponent(std::string& out, int exponent, char letter, int minDigits, bool plusSign) {
    out.push_back(letter);
    if (exponent < 0) {
        out.push_back('-');
    } else if (plusSign) {
        out.push_back('+');
    }
    const std::string digits = std::to_string(exponent < 0 ? -static_cast<long long>(exponent) : exponent);
    if (minDigits > static_cast<int>(digits.size())) out.append(static_cast<size_t>(minDigits) - digits.size(), '0');
    out.append(digits);
}

NumberValue NumberValue::Double(double value) {
    NumberValue number;
    number.kind_ = Kind::Double;
    number.negative_ = std::signbit(value);
    number.value_ = std::fabs(value);
    return number;
}

NumberValue NumberValue::Float(float value) {
    NumberValue number = Double(static_cast<double>(value));
    number.kind_ = Kind::Float;
    return number;
}

NumberValue NumberValue::Integer(bool negative, std::uint64_t magnitude, std::uint64_t bits, int bytes) {
    NumberValue number;
    number.kind_ = Kind::Integer;
    number.negative_ = negative && magnitude != 0;
    number.bits_ = bytes >= 8 ? bits : bits & ((std::uint64_t{1} << (8 * bytes)) - 1);
    if (magnitude != 0) {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
        number.integerDigits_.assign(buffer, result.ptr);
    }
    return number;
}

bool NumberValue::IsNaN() const { return kind_ != Kind::Integer && std::isnan(value_); }
bool NumberValue::IsInfinity() const { return kind_ != Kind::Integer && std::isinf(value_); }

DecimalDigits NumberValue::Truncated(int count) const {
    if (kind_ == Kind::Integer) {
        DecimalDigits number{integerDigits_, static_cast<int>(integerDigits_.size())};
        StripTrailingZeros(number);
        return number;
    }
    if (value_ == 0.0) return {};
    count = std::clamp(count, 1, kExactDigits);
    const int asked = std::min(count + kGuardDigits, kExactDigits);
    DecimalDigits number = ScientificDigits(value_, asked);
    // to_chars rounds its last digit. A carry out of that rounding turns trailing nines into
    // zeros and stops at the first digit it can increment, so when any guard digit is nonzero
    // the first `count` digits are the exact truncated ones. Guard digits that are all zero may
    // hide such a carry, unless the expansion is that short anyway: then take every exact digit.
    if (static_cast<int>(number.digits.size()) <= count) {
        const int exact = ExactSignificantDigits(value_, number.scale);
        if (asked < exact) number = ScientificDigits(value_, exact);
    }
    if (static_cast<int>(number.digits.size()) > count) number.digits.resize(static_cast<size_t>(count));
    StripTrailingZeros(number);
    return number;
}

DecimalDigits NumberValue::Significant(int count) const {
    DecimalDigits number = Truncated(count + 1);
    RoundHalfAwayFromZero(number, count);
    return number;
}

DecimalDigits NumberValue::Fixed(int fractionDigits, int shift) const {
    // The first pass finds the scale; a second one is needed only for long fractions.
    constexpr int kFirstPass = 24;
    DecimalDigits number = Truncated(kFirstPass);
    const int keep = number.scale + shift + fractionDigits;
    if (keep + 1 > kFirstPass) number = Truncated(keep + 1);
    if (!number.IsZero()) number.scale += shift;
    RoundHalfAwayFromZero(number, keep);
    return number;
}

DecimalDigits NumberValue::Shortest() const {
    if (kind_ == Kind::Integer) return Truncated(0);
    if (value_ == 0.0) return {};
    if (kind_ == Kind::Float) return ShortestDigits(static_cast<float>(value_));
    return ShortestDigits(value_);
}

DecimalDigits NumberValue::CustomStart() const {
    switch (kind_) {
        case Kind::Integer: return Truncated(0);
        case Kind::Float: return Significant(kCustomFloatDigits);
        case Kind::Double: break;
    }
    return Significant(kCustomDoubleDigits);
}

}  // namespace Text::detail
