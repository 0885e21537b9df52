/*
 * Checks trimming of Unicode white space and conversion between bytes and hex text. Trimming has
 * to work on whole characters, since cutting single bytes could damage a name. Hex decoding
 * reports bad input through an empty optional.
 */
#include "platform/text/Hex.h"
#include "platform/text/WhiteSpace.h"

#include <gtest/gtest.h>

namespace {

TEST(WhiteSpace, TrimsWholeUnicodeWhiteSpaceCharactersOnly) {
    struct Case {
        const char* label;
        std::string in;
        std::string out;
    };
    // U+3000 is the bytes E3 80 80, so a trailing E3 80 is an unfinished character and stays. A
    // lone 80 byte also stays, although the blank after it goes.
    const Case cases[] = {
        {"ASCII blanks", " \t\r\nHotfix.dll\v\f ", "Hotfix.dll"},
        {"no-break space after a name", "Hotfix.dll\u00A0", "Hotfix.dll"},
        {"ideographic space before a name", "\u3000Hotfix.dll", "Hotfix.dll"},
        {"next line and line separator", "\u0085a\u2028", "a"},
        {"inner white space stays", " a b ", "a b"},
        {"zero-width space is not white space", "\u200Ba", "\u200Ba"},
        {"only white space", " \u3000 ", ""},
        {"a lone continuation byte stays", "\x80 ", "\x80"},
        {"a truncated sequence at the end stays", "a\xE3\x80", "a\xE3\x80"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Text::TrimWhiteSpace(c.in), c.out) << c.label;
    EXPECT_EQ(Text::TrimStartWhiteSpace(" a "), "a ");
    EXPECT_EQ(Text::TrimEndWhiteSpace(" a "), " a");
    EXPECT_TRUE(Text::IsBlank(" \u00A0\u3000"));
    // Empty text counts as blank.
    EXPECT_TRUE(Text::IsBlank(""));
    EXPECT_FALSE(Text::IsBlank(" x "));
}

TEST(Hex, EncodesLowerCaseAndDecodesEitherCase) {
    const unsigned char bytes[] = {0x00, 0x9f, 0xA0, 0xff};
    EXPECT_EQ(Text::HexEncode(bytes, sizeof bytes), "009fa0ff");
    EXPECT_EQ(Text::HexDecode("009FA0ff"), (std::vector<unsigned char>{0x00, 0x9f, 0xa0, 0xff}));
    // Empty input is valid and gives an empty vector, which differs from the missing value
    // returned for bad input.
    EXPECT_EQ(Text::HexDecode(""), std::vector<unsigned char>{});
    // Odd lengths and characters that are not hex digits fail as a whole; no partial result is
    // returned.
    for (const char* bad : {"0", "0g", "zz", " 00"}) EXPECT_FALSE(Text::HexDecode(bad).has_value()) << bad;
    EXPECT_TRUE(Text::IsLowerHex("0a", 2));
    EXPECT_FALSE(Text::IsLowerHex("0A", 2));
    // The digits are valid here, but the length must also match.
    EXPECT_FALSE(Text::IsLowerHex("0a", 3));
}

}  // namespace
