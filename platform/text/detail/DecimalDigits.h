#pragma once
// The decimal digits behind numeric formatting: a number to format (a binary floating-point value
// or an integer) and the digit strings the formats print, rounded half away from zero.
//
// Floating-point digits are the exact decimal expansion of the binary value (0.1 is
// 0.1000000000000000055511151231257827…), so a midpoint is only ever a value that is exactly
// halfway in binary (0.125, 2.5). Custom formats start instead from 15 significant digits for a
// double and 7 for a float, so 1.005 with "0.00" gives "1.01" while "F2" gives "1.00".

#include <cstdint>
#include <string>

namespace Text::detail {

// |value| = 0.digits × 10^scale. `digits` holds no leading and no trailing zeros; empty digits
// stand for zero (scale 0).
struct DecimalDigits {
    std::string digits;
    int scale = 0;

    bool IsZero() const { return digits.empty(); }
};

// Keeps the first `keep` significant digits of `number`, rounding half away from zero on the
// digit that follows; the digits given must be exact (truncated, not rounded) up to that digit.
// keep <= 0 rounds below the leading digit (to 0, or to one unit of 10^(scale - keep)).
void RoundHalfAwayFromZero(DecimalDigits& number, int keep);

// Appends `letter`, the sign of `exponent` ("-", or "+" when `plusSign`) and its digits, at least
// `minDigits` of them ("E+003").
void AppendExponent(std::string& out, int exponent, char letter, int minDigits, bool plusSign);

// A number to format. Floating-point values keep their sign bit (negative zero is negative).
class NumberValue final {
public:
    static NumberValue Double(double value);
    static NumberValue Float(float value);
    // An integer of `bytes` bytes (1, 2, 4 or 8): its sign, its magnitude, and its value as a
    // two's complement bit pattern (for hexadecimal).
    static NumberValue Integer(bool negative, std::uint64_t magnitude, std::uint64_t bits, int bytes);

    bool IsInteger() const { return kind_ == Kind::Integer; }
    bool IsFloat() const { return kind_ == Kind::Float; }
    bool IsNegative() const { return negative_; }
    bool IsNaN() const;
    bool IsInfinity() const;
    // Integers only: the two's complement bits, masked to the integer's width.
    std::uint64_t Bits() const { return bits_; }
    // Integers only: the magnitude's decimal digits, empty for zero.
    const std::string& IntegerDigits() const { return integerDigits_; }

    // Rounded to `count` significant digits (count >= 1).
    DecimalDigits Significant(int count) const;
    // |value| × 10^shift rounded to `fractionDigits` decimal places.
    DecimalDigits Fixed(int fractionDigits, int shift = 0) const;
    // The fewest digits that read back as the same double or float; an integer's own digits.
    DecimalDigits Shortest() const;
    // The digits custom formats start from: 15 significant digits of a double, 7 of a float, all
    // digits of an integer.
    DecimalDigits CustomStart() const;

private:
    enum class Kind { Double, Float, Integer };

    // At least the first `count` digits exactly (truncated), more when cheap.
    DecimalDigits Truncated(int count) const;

    Kind kind_ = Kind::Double;
    bool negative_ = false;
    double value_ = 0.0;  // floating point: the value (a float widens exactly)
    std::uint64_t bits_ = 0;
    std::string integerDigits_;
};

}  // namespace Text::detail
