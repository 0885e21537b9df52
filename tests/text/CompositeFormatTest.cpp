/*
 * Checks a formatter for .NET-style placeholders of the form {index,alignment:format}. Valid
 * formats are compared with exact text, malformed ones must throw FormatError, and very large
 * numbers must be refused before they turn into very large results. The argument list is fixed
 * within each table, so a row is read against the call in the loop below it.
 */
#include "platform/text/CompositeFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using Text::CompositeFormat;

TEST(CompositeFormat, PlacesArgumentsByIndex) {
    struct Case {
        const char* label;
        const char* format;
        std::string expected;
    };
    // Arguments 0 to 5 are 7, "x", "中文", true, "😀" and 1234.5678. Alignment is a minimum width
    // that never cuts text: {5,8:P1} gives the 11 characters of "123,456.8 %" unpadded. Width
    // counts UTF-16 units, so in a field of 3 both "中文" and the single emoji take 2 and get one
    // space.
    const Case cases[] = {
        {"plain", "第{0}层", "第7层"},
        {"reordered and repeated", "{1}-{0}-{1}", "x-7-x"},
        {"escaped braces", "{{{0}}}", "{7}"},
        {"only escapes", "{{}}", "{}"},
        {"right alignment", "[{0,5}]", "[    7]"},
        {"left alignment", "{0,-8}|", "7       |"},
        {"alignment narrower than the text", "[{1,-0}{1,1}]", "[xx]"},
        {"spaces after index and alignment", "[{0 , 3 }]", "[  7]"},
        {"alignment and format", "[{0,6:F2}]", "[  7.00]"},
        {"D3", "{0:D3}", "007"},
        {"X8", "{0:X8}", "00000007"},
        {"empty format string", "{0:}", "7"},
        {"texts ignore the format string", "{1:F2}", "x"},
        {"flags as the platform writes them", "{3}/{3:D}", "True/True"},
        {"alignment counts characters", "[{2,3}]", "[ 中文]"},
        {"a character beyond U+FFFF counts two", "[{4,3}]", "[ 😀]"},
        {"doubles", "{5} {5:F2} {5:N0} {5:0.00} {5,8:P1}", "1234.5678 1234.57 1,235 1234.57 123,456.8 %"},
        {"no placeholders", "abc", "abc"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompositeFormat::Format(c.format, 7, "x", "中文", true, "😀", 1234.5678), c.expected) << c.label;
}

TEST(CompositeFormat, TakesEveryArgumentKind) {
    // An int8_t prints as a number while a char prints as a character, although both are one byte
    // wide.
    EXPECT_EQ(CompositeFormat::Format("{0}|{1}|{2}|{3}|{4}|{5}", std::int8_t{-1}, std::uint16_t{65535},
                                      std::int64_t{-5}, 2.5f, 'c', std::string("s")),
              "-1|65535|-5|2.5|c|s");
    // Negative hex values take the width of the argument's own type: two digits for int8_t, four
    // for int16_t and eight for int.
    EXPECT_EQ(CompositeFormat::Format("{0:X}|{1:x}|{2:X}", std::int8_t{-1}, std::int16_t{-2}, -3), "FF|fffe|FFFFFFFD");
    // A null C string formats as empty text.
    EXPECT_EQ(CompositeFormat::Format("{0}", static_cast<const char*>(nullptr)), "");
    const Text::FormatArgs gathered = {1, "two", 3.5};
    EXPECT_EQ(CompositeFormat::Format("{2}{1}{0}", gathered), "3.5two1");
}

TEST(CompositeFormat, MalformedFormatsThrowFormatError) {
    // The call below passes two arguments, 1 and 2.5. That makes {3} an index out of range, and
    // {1:D2} and {1:X} fail because argument 1 is a double, which those integer formats do not
    // take.
    const char* bad[] = {
        "{0",       "{",         "}",       "a}b",     "{}",      "{x}",  "{ 0}",   "{-1}", "{3}",
        "{0,}",     "{0,-}",     "{0,x}",   "{0 x}",   "{0:{1}}", "{0:}}", "{0,5 :F2", "{0:F2",
        "{1:D2}",   "{1:X}",     "{0:Q}",   "{0:F10001}",
    };
    for (const char* format : bad) EXPECT_THROW(CompositeFormat::Format(format, 1, 2.5), Text::FormatError) << format;
}

TEST(CompositeFormat, HugeNumbersAreRejectedNotAllocated) {
    EXPECT_THROW(CompositeFormat::Format("{1000001}", 1), Text::FormatError);
    EXPECT_THROW(CompositeFormat::Format("{0,1000001}", 1), Text::FormatError);
    // Twenty nines do not fit in 64 bits, so parsing has to stop on size and not wrap round to a
    // small width.
    EXPECT_THROW(CompositeFormat::Format("{0,-99999999999999999999}", 1), Text::FormatError);
    EXPECT_THROW(CompositeFormat::Format("{0:F99999999}", 1.0), Text::FormatError);
    // The largest accepted width, one below the value refused above; the next line does the same
    // for 10,000 digits, where F10001 was refused.
    EXPECT_EQ(CompositeFormat::Format("{0,1000000}", 1).size(), 1000000u);
    EXPECT_EQ(CompositeFormat::Format("{0:D10000}", 1).size(), 10000u);
    // Each item is allowed, their sum is not: the result stops at 16 MiB.
    std::string many;
    // 17 fields of 1,000,000 make 17,000,000 characters, above 16 MiB (16,777,216); 16 fields
    // would still fit.
    for (int i = 0; i < 17; ++i) many += "{0,1000000}";
    EXPECT_THROW(CompositeFormat::Format(many, 1), Text::FormatError);
}

}  // namespace
