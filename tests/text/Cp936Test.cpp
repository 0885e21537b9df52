#include "platform/text/Cp936.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp936, EncodesTheWindowsMapping) {
    ASSERT_TRUE(Text::Cp936::Available());
    EXPECT_EQ(Text::Cp936::Encode("中文"), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(Text::Cp936::Encode("€"), "\x80");  // the Windows mapping, not GB2312's gap
    EXPECT_EQ(Text::Cp936::Encode("abc"), "abc");
    EXPECT_EQ(Text::Cp936::Encode(""), "");
}

TEST(Cp936, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(Text::Cp936::Encode("a\xF0\x9F\x98\x80" "b"), "a?b");  // an emoji
    EXPECT_EQ(Text::Cp936::Encode("\xEF\xBF\xBD"), "?");              // U+FFFD itself
    EXPECT_EQ(Text::Cp936::Encode("x\xFFy"), "x?y");                  // invalid UTF-8 counts as U+FFFD
}

TEST(Cp936, DecodeRoundTripsAndMapsUserAreaToPrivateUse) {
    EXPECT_EQ(Text::Cp936::Decode("\xD6\xD0\xCE\xC4"), "中文");
    // 0xA1 0xA0... no; 0xAA 0xA1 lies in a user-defined area and maps to U+E000.
    EXPECT_EQ(Text::Cp936::Decode("\xAA\xA1"), "\xEE\x80\x80");
    // UTF-8 "中" read as code page 936 is the classic garbling "涓�".
    EXPECT_EQ(Text::Cp936::Decode("\xE4\xB8\xAD"), "涓\xEF\xBF\xBD");
}

TEST(Cp936, DecodeNeverFailsOnArbitraryBytes) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    const std::string out = Text::Cp936::Decode(bytes);
    EXPECT_FALSE(out.empty());
}

}  // namespace
