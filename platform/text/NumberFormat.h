#pragma once
// Numbers as the game's texts print them: the platform's standard and custom numeric format
// strings, in the invariant culture. This is what a composite format item's format string
// ("{0:F2}") means for a number; Fix64::ToString(format) uses it too.
//
//   Text::NumberFormat::Format(1234.5678, "F2");     // "1234.57"
//   Text::NumberFormat::Format(1234.5678, "N0");     // "1,235"
//   Text::NumberFormat::Format(7, "D3");             // "007"
//   Text::NumberFormat::Format(0.1234, "P1");        // "12.3 %"
//   Text::NumberFormat::Format(255, "X8");           // "000000FF"
//   Text::NumberFormat::Format(1234567, "#,##0");    // "1,234,567"
//   Text::NumberFormat::Format(-5.0, "0.0;(0.0)");   // "(5.0)"
//   Text::NumberFormat::Format(0.1, "");             // "0.1" (empty means "G")
//
// Standard formats are one letter and an optional precision (0 to 10000): C (currency "¤",
// negative "(¤1.00)"), D (integers: at least that many digits), E ("1.234568E+003"), F, G
// (that many significant digits, scientific "1.2E+03" when the exponent is at least the
// precision or below -4; without one, the shortest text that reads back, scientific from an
// exponent of 17 for a double and 9 for a float, or the digit count when that is larger),
// N (groups of three), P ("12.30 %": the number, a space, the sign), R (the shortest text that
// reads back) and X (integers: hexadecimal of the two's complement at the integer's own width,
// -1 as an int is "FFFFFFFF"); lower-case letters give lower-case "e" and hex digits. Any other
// text is a custom format: 0 # . , % ‰ E0 E+0 E-0 (and e), 'literal' "literal" \c and up to
// three ;-sections for positive, negative and zero values.
//
// Rounding is half away from zero. Standard formats round the exact binary value (1.005 is
// 1.00499999999999989…, so "F2" gives "1.00"; 0.125 is exact, so "F2" gives "0.13"); custom
// formats first take 15 significant digits of a double (7 of a float), so "0.00" gives "1.01".
// NaN, infinity and minus infinity print "NaN", "Infinity" and "-Infinity" whatever the format.
// A negative value keeps its sign in standard formats even when it rounds to zero ("-0.00",
// and negative zero prints "-0"); custom formats print a value that rounds to zero as zero.
//
// Throws FormatError for a standard letter the value does not take (D and X for floating point,
// R for integers, any other single letter), or a precision above 10000.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/text/FormatError.h"

namespace Text {

class NumberFormat final {
public:
    NumberFormat() = delete;

    static std::string Format(double value, std::string_view format);
    static std::string Format(float value, std::string_view format);

    // Any integer type; its width decides the hexadecimal digits of negative values.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    static std::string Format(T value, std::string_view format) {
        if constexpr (std::is_signed_v<T>) {
            const auto wide = static_cast<std::int64_t>(value);
            const std::uint64_t bits = static_cast<std::uint64_t>(wide);
            return FormatInteger(wide < 0, wide < 0 ? 0 - bits : bits, bits, sizeof(T), format);
        } else {
            const auto wide = static_cast<std::uint64_t>(value);
            return FormatInteger(false, wide, wide, sizeof(T), format);
        }
    }

private:
    static std::string FormatInteger(bool negative, std::uint64_t magnitude, std::uint64_t bits, int bytes,
                                     std::string_view format);
};

}  // namespace Text
