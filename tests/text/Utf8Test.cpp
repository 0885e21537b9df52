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
    size_t pos = 0;
    std::u32string got;
    while (pos < text.size()) got.push_back(Text::Utf8::Next(text, pos));
    EXPECT_EQ(got, std::u32string(U"a中\uFFFD€"));
}

TEST(Utf8, AppendEncodesAndReplacesSurrogates) {
    std::string out;
    Text::Utf8::Append(out, U'\u4E2D');
    Text::Utf8::Append(out, 0x1F600);
    Text::Utf8::Append(out, 0xD800);
    EXPECT_EQ(out, "中\xF0\x9F\x98\x80" + R);
}

}  // namespace
