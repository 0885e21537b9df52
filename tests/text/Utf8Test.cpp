/*
 * Checks reading and writing of UTF-8 when some of the input is broken. Decode and Next put the
 * replacement character in place of invalid bytes, TryNext reports failure instead, and Append
 * encodes single code points. Together the cases fix how many bytes count as one fault and how far
 * the position moves.
 */
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

namespace {

const std::string R(Text::Utf8::ReplacementCharacter);

TEST(Utf8, DecodeReplacesEachMaximalInvalidSubpart) {
    struct Case {
        const char* label;
        std::string in;
        std::string out;
    };
    // Bytes that could begin a valid sequence count as one fault: E4 B8 lacks just its third byte
    // and gives one replacement. C0 cannot start a sequence, and A0 cannot follow ED, so there
    // each byte is replaced on its own.
    const Case cases[] = {
        {"valid text unchanged", "中文abc", "中文abc"},
        {"lone continuation byte", "a\x80" "b", "a" + R + "b"},
        {"truncated three-byte sequence is one subpart", "\xE4\xB8", R},
        {"truncated sequence followed by ASCII", "\xE4\xB8x", R + "x"},
        {"overlong encoding of slash", "\xC0\xAF", R + R},
        {"encoded surrogate", "\xED\xA0\x80", R + R + R},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"invalid lead byte", "\xFF", R},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Text::Utf8::Decode(c.in), c.out) << c.label;
}

TEST(Utf8, NextWalksCodePointsAndNeverStalls) {
    const std::string text = "a中\xFF" "€";
    // Next moves pos itself. The loop ends only if it also moves past the invalid FF byte.
    size_t pos = 0;
    std::u32string got;
    while (pos < text.size()) got.push_back(Text::Utf8::Next(text, pos));
    EXPECT_EQ(got, std::u32string(U"a中\uFFFD€"));
}

TEST(Utf8, TryNextDecodesOnlyWellFormedSequences) {
    struct Case {
        const char* label;
        std::string text;
        size_t pos;
        bool decoded;
        char32_t codePoint;
        size_t next;
    };
    // On failure both pos and the code point must be left as they were, including at the end of
    // the text.
    const Case cases[] = {
        {"ASCII", "a", 0, true, U'a', 1},
        {"three bytes in the middle", "a\xE4\xB8\xAD", 1, true, U'\u4E2D', 4},
        {"four bytes", "\xF0\x9F\x98\x80", 0, true, 0x1F600, 4},
        {"stray continuation byte", "\x80", 0, false, 0, 0},
        {"truncated sequence", "\xE4\xB8", 0, false, 0, 0},
        {"encoded surrogate", "\xED\xA0\x80", 0, false, 0, 0},
        {"at the end", "a", 1, false, 0, 1},
    };
    for (const auto& c : cases) {
        size_t pos = c.pos;
        char32_t cp = 0;
        EXPECT_EQ(Text::Utf8::TryNext(c.text, pos, cp), c.decoded) << c.label;
        EXPECT_EQ(cp, c.codePoint) << c.label;
        EXPECT_EQ(pos, c.next) << c.label;
    }
}

TEST(Utf8, AppendEncodesAndReplacesSurrogates) {
    std::string out;
    Text::Utf8::Append(out, U'\u4E2D');
    Text::Utf8::Append(out, 0x1F600);
    // D800 is a surrogate, which UTF-8 cannot encode, so the replacement character is appended.
    Text::Utf8::Append(out, 0xD800);
    EXPECT_EQ(out, "中\xF0\x9F\x98\x80" + R);
}

}  // namespace
