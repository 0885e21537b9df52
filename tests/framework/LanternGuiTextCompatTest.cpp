/*
 * Checks that the line-wrap switch is on before anything changes it, and that resizing an emoji
 * map builds new entries of the requested size without altering the map it was given.
 */
#include "framework/LanternGuiTextCompat.h"

#include <gtest/gtest.h>

namespace {

using Core::Emoji;
using Core::LanternGuiTextCompat;

TEST(LanternGuiTextCompat, WrapSwitchStartsTrue) { EXPECT_TRUE(LanternGuiTextCompat::IsUseSpaceLineWarp()); }

TEST(LanternGuiTextCompat, SizedEmojiesCopyPresentEntries) {
    // No source map at all gives an empty result.
    EXPECT_TRUE(LanternGuiTextCompat::CreateSizedEmojies(nullptr, 20, 20).empty());
    Core::EmojiMap source;
    source[0x1F600] = std::make_shared<const Emoji>(Emoji{"emoji/smile", 32, 30});
    // A key with a null entry is dropped, so three source keys give two sized ones.
    source[0x1F601] = nullptr;
    source[0x1F602] = std::make_shared<const Emoji>(Emoji{"emoji/joy", 8, 8});
    const auto sized = LanternGuiTextCompat::CreateSizedEmojies(&source, 20, 20);
    ASSERT_EQ(sized.size(), 2u);
    EXPECT_EQ(sized.at(0x1F600)->url, "emoji/smile");
    EXPECT_EQ(sized.at(0x1F602)->url, "emoji/joy");
    for (const auto& [code, emoji] : sized) {
        EXPECT_EQ(emoji->width, 20);
        EXPECT_EQ(emoji->height, 20);
    }
    EXPECT_EQ(source.at(0x1F600)->width, 32);  // the source is untouched
    EXPECT_EQ(source.size(), 3u);
}

}  // namespace
