// Numeric format strings, case by case from the platform's documented rules and examples (the
// examples in the invariant culture: "." and "," and "¤", percent as "12.30 %").
#include "platform/text/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using Text::NumberFormat;

// A row holds text that is already formatted. A whole list is built before ExpectAll compares its
// first row, so an exception from one format ends the test with no row compared.
struct Case {
    const char* label;
    std::string actual;
    const char* expected;
};

// EXPECT_EQ lets the loop go on after a mismatch, and the label tells which row failed.
void ExpectAll(std::initializer_list<Case> cases) {
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.label;
}

// Fixes the argument type to double. Tests of integers and floats call NumberFormat::Format
// directly, because the type and width of the value change the result.
std::string F(double value, const char* format) { return NumberFormat::Format(value, format); }

// The number after the letter counts decimals for C, E, F, N and P, but significant digits for G.
// G turns to scientific form when the decimal exponent is below -5 + 1 or reaches the precision:
// 1234 has exponent 3, so G2 gives 1.2E+03, while 123.4546 has exponent 2 and G4 gives 123.5. E
// writes at least three exponent digits and G at least two.
TEST(NumberFormat, StandardFormatsOfDoubles) {
    // Rounding comes before grouping, so 999.5 with N0 becomes 1000 and then gets its comma. P
    // multiplies by 100 first: .2468013 becomes 24.68013 and, with two decimals, 24.68 %. The case
    // of the letter carries over to the exponent sign, as e4 and g show.
    ExpectAll({
        {"C default", F(12345.6789, "C"), "¤12,345.68"},
        {"C3", F(12345.6789, "C3"), "¤12,345.679"},
        {"C negative in parentheses", F(-123.456, "C3"), "(¤123.456)"},
        {"E default six decimals", F(12345.6789, "E"), "1.234568E+004"},
        {"E10 pads", F(12345.6789, "E10"), "1.2345678900E+004"},
        {"e4 lower case", F(12345.6789, "e4"), "1.2346e+004"},
        {"E negative exponent", F(-1052.0329112756e-10, "e2"), "-1.05e-007"},
        {"E0", F(1234.5678, "E0"), "1E+003"},
        {"E of zero", F(0.0, "E2"), "0.00E+000"},
        {"F default two decimals", F(18934.1879, "F"), "18934.19"},
        {"F0", F(18934.1879, "F0"), "18934"},
        {"F1 negative", F(-1898300.1987, "F1"), "-1898300.2"},
        {"F2", F(1234.5678, "F2"), "1234.57"},
        {"F below one", F(0.0042, "F3"), "0.004"},
        {"G shortest", F(12345.6789, "G"), "12345.6789"},
        {"G7", F(12345.6789, "G7"), "12345.68"},
        {"G small switches to E", F(.0000023, "G"), "2.3E-06"},
        {"G small stays fixed", F(.0023, "G"), "0.0023"},
        {"G exponent -4 stays fixed", F(0.0001, "G"), "0.0001"},
        {"G exponent -5 switches", F(0.00001, "G"), "1E-05"},
        {"G2 switches at the precision", F(1234.0, "G2"), "1.2E+03"},
        {"G5 of pi", F(3.14159265358979, "G5"), "3.1416"},
        {"G4 rounds", F(123.4546, "G4"), "123.5"},
        {"G drops trailing zeros", F(1.5, "G5"), "1.5"},
        {"g lower case", F(1.234567890e-25, "g"), "1.23456789e-25"},
        {"G0 is the shortest", F(0.1, "G0"), "0.1"},
        {"N default", F(-12445.6789, "N"), "-12,445.68"},
        {"N1", F(123456789.0, "N1"), "123,456,789.0"},
        {"N0", F(1234.5678, "N0"), "1,235"},
        {"N below a thousand", F(999.5, "N0"), "1,000"},
        {"P default", F(.2468013, "P"), "24.68 %"},
        {"P1", F(.2468013, "P1"), "24.7 %"},
        {"P1 of 0.1234", F(0.1234, "P1"), "12.3 %"},
        {"P negative", F(-0.39678, "P1"), "-39.7 %"},
        {"P groups", F(12345.678, "P0"), "1,234,568 %"},
        {"R of pi", F(3.141592653589793, "R"), "3.141592653589793"},
        {"R keeps every digit", F(123456789.12345678, "R"), "123456789.12345678"},
        {"R ignores a precision", F(0.1, "R3"), "0.1"},
        {"empty is G", F(0.1 + 0.2, ""), "0.30000000000000004"},
    });
}

// Without a precision, a double stays in fixed form longer than its 15 reliable digits would
// suggest: 1e16 is written out in full, and 1e17 is the first power of ten here to switch.
// Negative zero keeps its minus sign.
TEST(NumberFormat, ShortestTextSwitchesToScientificLate) {
    // The text has just enough digits to identify the value. The smallest subnormal is about
    // 4.94E-324, but no other double is nearer to 5E-324, so one digit is enough.
    ExpectAll({
        {"whole number", F(-60.0, ""), "-60"},
        {"sixteen digits stay fixed", F(1e15, ""), "1000000000000000"},
        {"seventeen digits stay fixed", F(1e16, ""), "10000000000000000"},
        {"eighteen digits switch", F(1e17, ""), "1E+17"},
        {"seventeen digits, exponent 17, switch", F(123456789012345680.0, ""), "1.2345678901234568E+17"},
        {"largest", F(std::numeric_limits<double>::max(), ""), "1.7976931348623157E+308"},
        {"smallest subnormal", F(std::numeric_limits<double>::denorm_min(), ""), "5E-324"},
        {"negative zero keeps its sign", F(-0.0, ""), "-0"},
        {"zero", F(0.0, "R"), "0"},
    });
}

// The precision of D and X is a minimum digit count: it pads with zeros and does not cut digits
// off. The minus sign is not counted, so -12345 with D8 has eight digits after the sign. X shows
// the two's complement at the width of the argument type, which is why -1 is cast: int16_t gives
// FFFF and int gives FFFFFFFF.
TEST(NumberFormat, StandardFormatsOfIntegers) {
    // The smallest int64 has a magnitude that does not fit int64, so simply negating it would
    // overflow. For 999 with G2, rounding to two digits carries to 1000; the exponent grows to 3,
    // which is not below the precision, and the trailing zero is dropped, giving 1E+03.
    ExpectAll({
        {"D", NumberFormat::Format(12345, "D"), "12345"},
        {"D8", NumberFormat::Format(12345, "D8"), "00012345"},
        {"D8 negative", NumberFormat::Format(-12345, "D8"), "-00012345"},
        {"D3 of 7", NumberFormat::Format(7, "D3"), "007"},
        {"D of zero", NumberFormat::Format(0, "D"), "0"},
        {"D of a trailing-zero number", NumberFormat::Format(1200, "D"), "1200"},
        {"D of the smallest long", NumberFormat::Format(std::numeric_limits<std::int64_t>::min(), "D"),
         "-9223372036854775808"},
        {"D of the largest unsigned long", NumberFormat::Format(std::numeric_limits<std::uint64_t>::max(), "D"),
         "18446744073709551615"},
        {"X", NumberFormat::Format(0x2045e, "X"), "2045E"},
        {"X8", NumberFormat::Format(0x2045e, "X8"), "0002045E"},
        {"X8 of 255", NumberFormat::Format(255, "X8"), "000000FF"},
        {"x4", NumberFormat::Format(255, "x4"), "00ff"},
        {"X2 never truncates", NumberFormat::Format(123456789, "X2"), "75BCD15"},
        {"X of -1 as int", NumberFormat::Format(-1, "X"), "FFFFFFFF"},
        {"X of -1 as short", NumberFormat::Format(std::int16_t{-1}, "X"), "FFFF"},
        {"x of -1 as signed byte", NumberFormat::Format(std::int8_t{-1}, "x"), "ff"},
        {"X of -1 as long", NumberFormat::Format(std::int64_t{-1}, "X"), "FFFFFFFFFFFFFFFF"},
        {"X of zero", NumberFormat::Format(0u, "X"), "0"},
        {"F of an integer", NumberFormat::Format(17843, "F"), "17843.00"},
        {"F3 negative", NumberFormat::Format(-29541, "F3"), "-29541.000"},
        {"N of an integer", NumberFormat::Format(1234567, "N0"), "1,234,567"},
        {"P of an integer", NumberFormat::Format(1, "P"), "100.00 %"},
        {"C of a negative integer", NumberFormat::Format(-5, "C"), "(¤5.00)"},
        {"E of an integer", NumberFormat::Format(12345, "E2"), "1.23E+004"},
        {"G of an integer", NumberFormat::Format(12345, "G"), "12345"},
        {"G3 of an integer", NumberFormat::Format(12345, "G3"), "1.23E+04"},
        {"G2 of 999 carries", NumberFormat::Format(999, "G2"), "1E+03"},
        {"empty is G", NumberFormat::Format(-42, ""), "-42"},
    });
}

// A float is formatted from its own shortest digits, not from those of the double it widens to:
// 0.1f gives 0.1. An explicit precision reveals the stored value, as F10 does with 0.1000000015.
// The switch to scientific form comes earlier than for doubles, between 1e8f and 1e9f.
TEST(NumberFormat, FloatsUseTheirOwnDigits) {
    // Custom formats first reduce a float to 7 significant digits, so 0.1f with ten decimals ends
    // in zeros where F10 ends in 15. The literal 2251799813685247.0f is not representable and
    // becomes 2251799813685248, which eight digits identify as 2.2517998E+15.
    ExpectAll({
        {"shortest of 0.1f", NumberFormat::Format(0.1f, ""), "0.1"},
        {"shortest of one raw step", NumberFormat::Format(0.000244140625f, ""), "0.00024414062"},
        {"F10 shows the binary value", NumberFormat::Format(0.1f, "F10"), "0.1000000015"},
        {"G9 of 0.1f", NumberFormat::Format(0.1f, "G9"), "0.100000001"},
        {"nine digits stay fixed", NumberFormat::Format(1e8f, ""), "100000000"},
        {"ten digits switch", NumberFormat::Format(1e9f, ""), "1E+09"},
        {"largest Fix64", NumberFormat::Format(2251799813685247.0f, ""), "2.2517998E+15"},
        {"custom starts from 7 digits", NumberFormat::Format(0.1f, "0.0000000000"), "0.1000000000"},
        {"custom of a float", NumberFormat::Format(1234.5f, "#,##0.0"), "1,234.5"},
    });
}

// Standard formats round the exact binary value, while custom formats first round a double to 15
// significant digits. The double 1.005 is slightly below 1.005, so F2 gives 1.00; cut to 15 digits
// it is 1.00500000000000, a midpoint, so 0.00 gives 1.01.
TEST(NumberFormat, RoundsHalfAwayFromZeroOnTheExactValue) {
    // Both 0.125 and this difference are exact in binary, so F2 must separate them: 0.125 goes up
    // to 0.13 and this value goes down to 0.12.
    const double belowAnEighth = 0.125 - std::ldexp(1.0, -50);  // 0.12499999999999911…
    // A carry may add an integer digit, as 9.5 becoming 10 shows. The stored 0.3 is about
    // 0.29999999999999998890, so 16 decimals round it up to 0.3 and 17 decimals show the
    // difference. The two kinds of format also treat the sign of a vanished value differently:
    // -0.001 gives -0.00 with F2 but 0.00 with the custom format.
    ExpectAll({
        {"2.5 F0", F(2.5, "F0"), "3"},
        {"-2.5 F0", F(-2.5, "F0"), "-3"},
        {"0.5 F0", F(0.5, "F0"), "1"},
        {"9.5 F0 carries", F(9.5, "F0"), "10"},
        {"999.99 F1 carries", F(999.99, "F1"), "1000.0"},
        {"0.125 F2 is a true midpoint", F(0.125, "F2"), "0.13"},
        {"0.125 E1", F(0.125, "E1"), "1.3E-001"},
        {"0.125 G2", F(0.125, "G2"), "0.13"},
        {"0.125 P0", F(0.125, "P0"), "13 %"},
        {"just below an eighth", F(belowAnEighth, "F2"), "0.12"},
        {"1.005 is below its midpoint", F(1.005, "F2"), "1.00"},
        {"0.3 F16", F(0.3, "F16"), "0.3000000000000000"},
        {"0.3 F17", F(0.3, "F17"), "0.29999999999999999"},
        {"0.3 F18", F(0.3, "F18"), "0.299999999999999989"},
        {"0.1 F20", F(0.1, "F20"), "0.10000000000000000555"},
        {"a negative value rounding to zero keeps its sign", F(-0.001, "F2"), "-0.00"},
        {"custom: 1.005 from 15 digits", F(1.005, "0.00"), "1.01"},
        {"custom: 34.5 with 00", F(34.5, "00"), "35"},
        {"custom: -34.5 with 00", F(-34.5, "00"), "-35"},
        {"custom: 0.1 + 0.2 from 15 digits", F(0.1 + 0.2, "0.00000000000000000"), "0.30000000000000000"},
        {"custom: a value rounding to zero is a zero", F(-0.001, "0.00"), "0.00"},
    });
}

TEST(NumberFormat, LongResultsAreExact) {
    // The largest double is about 1.8E+308, so it has 309 integer digits. They must all be the
    // true digits of the binary value, not zeros after the seventeenth, which is why the last nine
    // are compared too.
    const std::string largest = F(std::numeric_limits<double>::max(), "F0");
    EXPECT_EQ(largest.size(), 309u);
    EXPECT_EQ(largest.substr(0, 17), "17976931348623157");
    EXPECT_EQ(largest.substr(300), "124858368");
    // E760 asks for 761 significant digits, one before the point and 760 after it. The exact value
    // has 751, so ten zeros must follow before the exponent.
    const std::string tiny = F(std::numeric_limits<double>::denorm_min(), "E760");
    EXPECT_EQ(tiny.substr(0, 20), "4.940656458412465441");
    EXPECT_EQ(tiny.substr(tiny.size() - 15), "0000000000E-324");  // 751 digits, then zeros
    // One digit, the point and 10000 decimals make 10002 characters; this precision is still
    // accepted.
    EXPECT_EQ(F(1.0, "F10000").size(), 10002u);
}

// Digits fill the placeholders from the right, and surplus integer digits go in at the first one:
// 123456 in [##-##-##] gives [12-34-56]. A 0 shows a digit even where the number has none, while a
// # leaves it out, so zero with # gives empty text. A comma between integer placeholders turns on
// grouping, but each comma directly before the point or the end of the digits divides by 1000:
// 1234567890 with two of them is 1234.56789, shown as 1235.
TEST(NumberFormat, CustomFormats) {
    // A percent sign multiplies by 100 and a per mille sign by 1000, unless quoted. In scientific
    // form the integer placeholders set how many digits precede the point, so 1 with 00.0E+0
    // becomes 10.0E-1. E+ writes either sign and E- just a minus. An E counts as an exponent if a
    // 0 follows, directly or after the sign, and just the first time. Quotes and backslashes make
    // the text after them literal. The trailing blank in "F2 " makes it a custom format, so its
    // letters are copied.
    ExpectAll({
        {"zero placeholders pad", F(123.0, "00000"), "00123"},
        {"zero placeholders round", F(1234.5678, "00000"), "01235"},
        {"two decimals", F(1.2, "0.00"), "1.20"},
        {"two integer zeros", F(1.2, "00.00"), "01.20"},
        {"0.00 of 3.14159", F(3.14159, "0.00"), "3.14"},
        {"one decimal rounds", F(.56, "0.0"), "0.6"},
        {"0.00 of 0.45678", F(0.45678, "0.00"), "0.46"},
        {"digit placeholders", F(1.2, "#.##"), "1.2"},
        {"no integer zero", F(0.45678, "#.##"), ".46"},
        {"zero with # is empty", F(0.0, "#"), ""},
        {"zero with #.## is empty", F(0.0, "#.##"), ""},
        {"pattern", F(123456.0, "[##-##-##]"), "[12-34-56]"},
        {"phone", F(1234567890.0, "(###) ###-####"), "(123) 456-7890"},
        {"extra digits go to the first placeholder", F(1234567890.0, "#"), "1234567890"},
        {"groups", F(1234567890.0, "#,#"), "1,234,567,890"},
        {"groups between zeros", F(1234567890.0, "0,0"), "1,234,567,890"},
        {"#,##0", NumberFormat::Format(1234567, "#,##0"), "1,234,567"},
        {"groups with zeros", F(5.0, "0,000,000"), "0,000,005"},
        {"scaling by a million", F(1234567890.0, "#,,"), "1235"},
        {"scaling by a billion", F(1234567890.0, "#,,,"), "1"},
        {"groups and scaling", F(1234567890.0, "#,##0,,"), "1,235"},
        {"scaling before the point", F(1234567.891, "0,.0"), "1234.6"},
        {"commas after the point are nothing", F(100.0, "0.0,"), "100.0"},
        {"percent", F(.086, "#0.##%"), "8.6%"},
        {"per mille", F(.00354, "#0.## \u2030"), "3.54 \u2030"},
        {"E+0", F(86000.0, "0.###E+0"), "8.6E+4"},
        {"E+000", F(86000.0, "0.###E+000"), "8.6E+004"},
        {"E-000", F(86000.0, "0.###E-000"), "8.6E004"},
        {"e0 lower case", F(86000.0, "0.###e0"), "8.6e4"},
        {"E- shows a negative exponent", F(0.00086, "0.###E-0"), "8.6E-4"},
        {"0.0E+00", F(1234.5678, "0.0E+00"), "1.2E+03"},
        {"0.0E+00 small", F(0.00012345, "0.0E+00"), "1.2E-04"},
        {"E+00 of zero", F(0.0, "0.0E+00"), "0.0E+00"},
        {"two integer digits in E", F(1.0, "00.0E+0"), "10.0E-1"},
        {"exponent digits stop at ten", F(1.0, "0E+000000000000"), "1E+0000000000"},
        {"a second exponent is text", F(5.0, "0E0 E0"), "5E0 E0"},
        {"E without a zero is text", F(5.0, "0 E"), "5 E"},
        {"quoted literal", F(68.0, "# 'degrees'"), "68 degrees"},
        {"double-quoted literal", F(68.0, "#\" degrees\""), "68 degrees"},
        {"quoted specials", F(12.5, "0.0'%'"), "12.5%"},
        {"unclosed quote runs to the end", F(1.0, "0'abc;x"), "1abc;x"},
        {"escapes", F(123.0, "\\#\\#\\# ##0 dollars and \\0\\0 cents \\#\\#\\#"),
         "### 123 dollars and 00 cents ###"},
        {"trailing backslash", F(1.0, "0\\"), "1"},
        {"other letters are copied", F(7.0, "F2 "), "F2 "},
        {"no placeholder", F(5.0, "abc"), "abc"},
        {"no placeholder, negative", F(-5.0, "abc"), "-abc"},
        {"point before integer digits", F(12.345, ".00"), "12.35"},
        {"a second point is nothing", F(1.5, "0.0.0"), "1.50"},
        {"-0.5 with 0 rounds away", F(-0.5, "0"), "-1"},
        {"leading fraction zeros", F(0.05, "#.##"), ".05"},
        {"Chinese text around", F(12.0, "第0层"), "第12层"},
    });
}

// Sections stand for positive, negative and zero values in that order. The second one gets the
// number without its minus sign and has to show the sign itself: -1234 with ##;(##) gives (1234).
// If that section is empty, the first is used and the minus returns, as in -5.0.
TEST(NumberFormat, SectionsPickTheTextForTheSign) {
    // The value after rounding decides. With one decimal 0.001 becomes zero and takes the third
    // section, and -0.001 with just two sections takes the first, without a sign. A quoted or
    // escaped semicolon is text and does not start a section.
    ExpectAll({
        {"two sections, positive", F(1234.0, "##;(##)"), "1234"},
        {"two sections, negative", F(-1234.0, "##;(##)"), "(1234)"},
        {"two sections, zero takes the first", F(0.0, "0.0;(0.0)"), "0.0"},
        {"three sections, zero", F(0.0, "##;(##);**Zero**"), "**Zero**"},
        {"three sections, negative", F(-5.0, "0.0;(0.0);zero"), "(5.0)"},
        {"negative rounding to zero takes the first", F(-0.001, "0.0;(0.0)"), "0.0"},
        {"positive rounding to zero takes the third", F(0.001, "0.0;(0.0);zero"), "zero"},
        {"empty second section: first, with the sign", F(-5.0, "0.0;;zero"), "-5.0"},
        {"empty third section: first", F(0.0, "0.0;(0.0);"), "0.0"},
        {"a fourth section is ignored", F(0.0, "a;b;c;d"), "c"},
        {"quoted semicolon", F(-1.0, "0';';(0)"), "(1)"},
        {"escaped semicolon", F(1.0, "0\\;x;(0)"), "1;x"},
        {"integer sections", NumberFormat::Format(-3, "0;minus 0"), "minus 3"},
    });
}

// These values have no digits to lay out, so sections, decimals and literal text are all passed
// over, and minus infinity gets its sign even where the format has a negative section.
TEST(NumberFormat, NonFiniteValuesIgnoreTheFormat) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ExpectAll({
        {"NaN F2", F(nan, "F2"), "NaN"},
        {"NaN custom", F(nan, "0.00"), "NaN"},
        {"infinity", F(inf, "N"), "Infinity"},
        {"minus infinity", F(-inf, "0.00;(0.00)"), "-Infinity"},
        {"float infinity", NumberFormat::Format(-std::numeric_limits<float>::infinity(), ""), "-Infinity"},
    });
}

TEST(NumberFormat, RejectedFormatsThrowFormatError) {
    // D and X accept integers alone, and R accepts floating-point values alone. A single letter
    // with no meaning for the value is an error instead of literal text.
    EXPECT_THROW(F(1.5, "D"), Text::FormatError);
    EXPECT_THROW(F(1.5, "X2"), Text::FormatError);
    EXPECT_THROW(F(std::nan(""), "D"), Text::FormatError);  // the format is checked first
    EXPECT_THROW(NumberFormat::Format(1.5f, "x"), Text::FormatError);
    EXPECT_THROW(NumberFormat::Format(1, "R"), Text::FormatError);
    EXPECT_THROW(F(1.5, "Z"), Text::FormatError);
    EXPECT_THROW(F(1.5, "B"), Text::FormatError);
    // This is one past the largest accepted precision, 10000.
    EXPECT_THROW(F(1.5, "F10001"), Text::FormatError);
    // The digit count does not fit in 64 bits, so it must be rejected and not wrap round to a
    // small, valid precision.
    EXPECT_THROW(NumberFormat::Format(1, "D99999999999999999999"), Text::FormatError);
    EXPECT_EQ(F(1.5, "Z!"), "Z!");  // two characters: a custom format
}

}  // namespace
