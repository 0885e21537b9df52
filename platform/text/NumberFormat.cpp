/*
 * Formats a number by first sorting the format string into standard or custom, then checking that
 * a standard letter suits the value. NaN and infinities are answered next, and only finite values
 * reach FormatStandard or the custom formatter. Standard formats ask NumberValue for digits
 * already rounded to the needed length, and the body helpers merely lay those digits out. The sign
 * is added last, from the value itself, so the helpers work on magnitudes.
 */
#include "platform/text/NumberFormat.h"

#include <algorithm>
#include <optional>

#include "platform/text/detail/CustomNumberFormat.h"
#include "platform/text/detail/DecimalDigits.h"

namespace Text {
namespace {

using detail::DecimalDigits;
using detail::NumberValue;

// Precisions beyond this would only pad with zeros; a language file cannot ask for megabytes.
constexpr int kMaxPrecision = 10000;
// The invariant culture's number texts.
constexpr std::string_view kCurrencySymbol = "\u00A4";
constexpr int kDefaultDecimals = 2;        // C, F, N and P
constexpr int kDefaultExponentDecimals = 6;
// G and R without precision switch to scientific notation once the exponent reaches the larger of
// the digit count and the digits that always suffice to read a value back.
constexpr int kRoundTripDigitsDouble = 17;
constexpr int kRoundTripDigitsFloat = 9;

struct StandardFormat {
    char letter;      // upper case
    bool lowerCase;   // "e" and hexadecimal digits in lower case
    int precision;    // -1 when absent
};

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One ASCII letter and an optional run of digits is a standard format; anything else is custom.
std::optional<StandardFormat> ParseStandard(std::string_view format) {
    // An empty format behaves as "G".
    if (format.empty()) return StandardFormat{'G', false, -1};
    if (!IsAsciiLetter(format[0])) return std::nullopt;
    const std::string_view digits = format.substr(1);
    if (!std::all_of(digits.begin(), digits.end(), IsDigit)) return std::nullopt;
    // Absent (-1) and zero differ: "F" prints two decimals, "F0" none.
    int precision = digits.empty() ? -1 : 0;
    for (const char c : digits) {
        precision = precision * 10 + (c - '0');
        // Testing after each digit also keeps the int from overflowing: it never passes 100009
        // before the throw. Leading zeros are harmless, so "D005" means 5.
        if (precision > kMaxPrecision) throw FormatError("Input string was not in a correct format: precision too large.");
    }
    const bool lower = format[0] >= 'a';
    return StandardFormat{static_cast<char>(lower ? format[0] - 'a' + 'A' : format[0]), lower, precision};
}

void CheckApplies(const NumberValue& value, char letter) {
    constexpr std::string_view kLetters = "CDEFGNPRX";
    const bool known = kLetters.find(letter) != std::string_view::npos;
    const bool integerOnly = letter == 'D' || letter == 'X';
    if (!known || (integerOnly && !value.IsInteger()) || (letter == 'R' && value.IsInteger()))
        throw FormatError("Format specifier was invalid.");
}

// The integer digits of `number` ("0" below one), with "," between groups of three when asked.
void AppendIntegerPart(std::string& out, const DecimalDigits& number, bool grouped) {
    // `scale` counts the digits before the decimal point: digits "123457" with scale 4 are
    // 1234.57, and "5" with scale -1 is 0.05. Places beyond the stored digits print as zeros.
    const int count = std::max(number.scale, 0);
    if (count == 0) {
        out.push_back('0');
        return;
    }
    for (int i = 0; i < count; ++i) {
        out.push_back(i < static_cast<int>(number.digits.size()) ? number.digits[static_cast<size_t>(i)] : '0');
        const int left = count - 1 - i;
        // `left` is the number of integer digits still to come. For 1234567 it is 6 after the "1"
        // and 3 after the "4", which gives 1,234,567.
        if (grouped && left > 0 && left % 3 == 0) out.push_back(',');
    }
}

// "." and exactly `count` fraction digits (none and no point when count is 0).
void AppendFraction(std::string& out, const DecimalDigits& number, int count) {
    if (count <= 0) return;
    out.push_back('.');
    for (int i = 0; i < count; ++i) {
        // A negative index is a zero between the point and the first digit: 0.05 with scale -1 and
        // count 2 reads indexes -1 and 0, giving ".05". Digits past `count` are dropped without
        // rounding, so the number must arrive rounded.
        const int index = number.scale + i;
        const bool present = index >= 0 && index < static_cast<int>(number.digits.size());
        out.push_back(present ? number.digits[static_cast<size_t>(index)] : '0');
    }
}

std::string FixedBody(const DecimalDigits& number, int fraction, bool grouped) {
    std::string out;
    AppendIntegerPart(out, number, grouped);
    AppendFraction(out, number, fraction);
    return out;
}

// E: one digit, `fraction` more after the point, and an exponent of at least three digits.
std::string ScientificBody(const DecimalDigits& number, int fraction, bool lower) {
    // Zero is tested first so that digits[0] is not read for it. Otherwise 1234.5678 with "E2"
    // arrives as "123", scale 4, and prints "1.23E+003".
    std::string out(1, number.IsZero() ? '0' : number.digits[0]);
    if (fraction > 0) out.push_back('.');
    for (int i = 1; i <= fraction; ++i)
        out.push_back(i < static_cast<int>(number.digits.size()) ? number.digits[static_cast<size_t>(i)] : '0');
    detail::AppendExponent(out, number.IsZero() ? 0 : number.scale - 1, lower ? 'e' : 'E', 3, true);
    return out;
}

// G and R: the digits as they are, scientific (exponent of at least two digits) when the exponent
// is at least `threshold` or below -4.
std::string GeneralBody(const DecimalDigits& number, int threshold, bool lower) {
    if (number.IsZero()) return "0";
    const std::string& d = number.digits;
    const int size = static_cast<int>(d.size());
    const int scale = number.scale;
    std::string out;
    // The exponent is scale - 1, so these tests mean exponent >= threshold and exponent < -4. With
    // "G2", 1234 has digits "12" and scale 4, giving "1.2E+03". 0.0001 has scale -3 and stays
    // plain, while 0.00001 has scale -4 and prints "1E-05".
    if (scale > threshold || scale < -3) {
        out.push_back(d[0]);
        if (size > 1) out.append(".").append(d, 1);
        detail::AppendExponent(out, scale - 1, lower ? 'e' : 'E', 2, true);
    } else if (scale <= 0) {
        out.append("0.").append(static_cast<size_t>(-scale), '0').append(d);
    } else if (scale >= size) {
        out.append(d).append(static_cast<size_t>(scale - size), '0');
    } else {
        out.append(d, 0, static_cast<size_t>(scale)).append(".").append(d, static_cast<size_t>(scale));
    }
    return out;
}

std::string GeneralText(const NumberValue& value, int precision, bool lower) {
    // Precision 0 is treated like an absent one, so "G0" equals "G".
    if (precision > 0) return GeneralBody(value.Significant(precision), precision, lower);
    const DecimalDigits shortest = value.Shortest();
    const int size = static_cast<int>(shortest.digits.size());
    if (value.IsInteger()) return GeneralBody(shortest, size, lower);
    // As a double, 1e16 has scale 17 and prints in full, while 1e17 has scale 18 and prints
    // "1E+17". For a float the switch comes at 1e9.
    return GeneralBody(shortest, std::max(size, value.IsFloat() ? kRoundTripDigitsFloat : kRoundTripDigitsDouble),
                       lower);
}

std::string HexText(std::uint64_t bits, int precision, bool lower) {
    const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string out;
    // Digits come out lowest first, and the padding is appended before the reversal, so the zeros
    // end up in front: 255 with precision 8 gives "000000FF". The loop body runs once even for 0,
    // which prints "0".
    do {
        out.push_back(digits[bits & 0xF]);
        bits >>= 4;
    } while (bits != 0);
    if (precision > static_cast<int>(out.size())) out.append(static_cast<size_t>(precision) - out.size(), '0');
    std::reverse(out.begin(), out.end());
    return out;
}

std::string DecimalText(const NumberValue& value, int precision) {
    std::string digits = value.IntegerDigits();
    if (digits.empty()) digits = "0";
    // Padding counts digits alone; the caller adds the sign afterwards, so -7 with "D3" is "-007".
    if (precision > static_cast<int>(digits.size())) digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
    return digits;
}

// Looks at the value, not the rounded text, so -0.001 with "F2" gives "-0.00".
std::string Signed(const NumberValue& value, std::string body) {
    if (value.IsNegative()) body.insert(0, 1, '-');
    return body;
}

std::string FormatStandard(const NumberValue& value, const StandardFormat& format) {
    const int p = format.precision;
    const int decimals = p < 0 ? kDefaultDecimals : p;
    switch (format.letter) {
        case 'C': {
            std::string body = std::string(kCurrencySymbol) + FixedBody(value.Fixed(decimals), decimals, true);
            return value.IsNegative() ? "(" + body + ")" : body;
        }
        case 'D': return Signed(value, DecimalText(value, p));
        case 'E': {
            const int fraction = p < 0 ? kDefaultExponentDecimals : p;
            return Signed(value, ScientificBody(value.Significant(fraction + 1), fraction, format.lowerCase));
        }
        case 'F': return Signed(value, FixedBody(value.Fixed(decimals), decimals, false));
        case 'N': return Signed(value, FixedBody(value.Fixed(decimals), decimals, true));
        // The 2 shifts the value by two decimal places before rounding, so 0.1234 with "P1" rounds
        // 12.34 to 12.3. Rounding first would lose those digits.
        case 'P': return Signed(value, FixedBody(value.Fixed(decimals, 2), decimals, true) + " %");
        // Passing 0 asks for the shortest digits, so a precision written after R has no effect.
        case 'R': return Signed(value, GeneralText(value, 0, format.lowerCase));
        // No sign is added: the two's complement bits already carry it.
        case 'X': return HexText(value.Bits(), p, format.lowerCase);
        default: break;
    }
    // Only G arrives here, because CheckApplies has rejected unknown letters.
    return Signed(value, GeneralText(value, p, format.lowerCase));
}

std::string FormatValue(const NumberValue& value, std::string_view format) {
    const std::optional<StandardFormat> standard = ParseStandard(format);
    // Comes before the NaN and infinity answers, so NaN with "D" throws instead of printing "NaN".
    if (standard) CheckApplies(value, standard->letter);
    if (value.IsNaN()) return "NaN";
    if (value.IsInfinity()) return value.IsNegative() ? "-Infinity" : "Infinity";
    return standard ? FormatStandard(value, *standard) : detail::FormatCustom(value, format);
}

}  // namespace

std::string NumberFormat::Format(double value, std::string_view format) {
    return FormatValue(NumberValue::Double(value), format);
}

std::string NumberFormat::Format(float value, std::string_view format) {
    return FormatValue(NumberValue::Float(value), format);
}

// Both forms of the integer are needed: decimal output uses the magnitude, X the bits. For -1 the
// magnitude is 1 and the bits are all ones, with `bytes` giving the original width.
std::string NumberFormat::FormatInteger(bool negative, std::uint64_t magnitude, std::uint64_t bits, int bytes,
                                        std::string_view format) {
    return FormatValue(NumberValue::Integer(negative, magnitude, bits, bytes), format);
}

}  // namespace Text
