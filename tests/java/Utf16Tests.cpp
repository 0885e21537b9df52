/*
 * Checks the conversions between UTF-8 and UTF-16 and the filter for names passed to JNI, with no
 * VM involved. The converters turn malformed input into U+FFFD and carry on, while the filter
 * refuses such input outright.
 */
#include <gtest/gtest.h>

#include "platform/java/detail/Utf16.h"

namespace {

using Java::detail::Utf16ToUtf8;
using Java::detail::Utf8ToUtf16;

TEST(Utf16, Utf8ToUtf16ReplacesWhatIsNotUtf8) {
    struct Case {
        const char* label;
        std::string in;
        std::u16string out;
    };
    // A broken sequence gives one U+FFFD however many bytes it spans: ED A0 80 gives one, not
    // three. An ordinary byte after a cut sequence survives, so E4 then "a" gives U+FFFD and "a".
    std::vector<Case> cases = {
        {"ascii", "ab", u"ab"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xE4\xB8\xAD", u"\u4E2D"},
        {"four bytes to a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"lone continuation", "\x80" "a", u"\uFFFDa"},
        {"truncated sequence", "\xE4\xB8", u"\uFFFD"},
        {"truncated then ascii", "\xE4" "a", u"\uFFFDa"},
        {"overlong", "\xC0\xAF", u"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"invalid lead", "\xFF", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
    }
}

TEST(Utf16, Utf16ToUtf8JoinsPairsAndReplacesLoneSurrogates) {
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600x"), "\xF0\x9F\x98\x80x");
    EXPECT_EQ(Utf16ToUtf8(u"\u4E2D"), "\xE4\xB8\xAD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC00), u'a'}), "\xEF\xBF\xBD" "a");
    // The count constructors keep the NUL, which must come out as one zero byte, not as the C0 80
    // of modified UTF-8.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\0')), std::string(1, '\0'));
}

TEST(Utf16, JniSafeNamesAreBmpUtf8WithoutNul) {
    struct Case {
        const char* label;
        std::string name;
        bool safe;
    };
    // JNI reads names as NUL-terminated modified UTF-8, which matches plain UTF-8 only up to
    // U+FFFF and without NUL. Hence three-byte E7 94 B7 passes and four-byte F0 9F 98 80 does not.
    std::vector<Case> cases = {
        {"ascii", "levelUp", true},
        {"nested class", "com/a/B$C", true},
        {"chinese", "\xE7\x94\xB7", true},
        {"empty", "", false},
        {"embedded NUL", std::string("a\0b", 3), false},
        {"beyond the BMP", "\xF0\x9F\x98\x80", false},
        {"stray continuation", "\x80", false},
        {"truncated", "\xE7\x94", false},
        {"overlong", "\xC0\x80", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"invalid lead", "\xFF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Java::detail::IsJniSafeName(c.name), c.safe);
    }
}

}  // namespace
