/*
 * Pins the two built-in Chinese text tables, which are read both as ordered entry lists and
 * through TryGet(). The first test fixes sizes, chosen positions and the uniqueness of keys; the
 * second runs lookups from a case list. The adventure table passes a key it lacks on to the
 * collectible one, but not the other way round.
 */
#include <gtest/gtest.h>

#include <set>

#include "framework/AdventureModeChineseFallback.h"
#include "framework/CollectibleChineseFallback.h"

namespace {

using Core::AdventureModeChineseFallback;
using Core::CollectibleChineseFallback;

TEST(ChineseFallback, TablesHaveTheirSizesOrderAndNoSharedKey) {
    const auto adventure = AdventureModeChineseFallback::Entries();
    const auto collectible = CollectibleChineseFallback::Entries();
    ASSERT_EQ(adventure.size(), 39u);
    ASSERT_EQ(collectible.size(), 143u);
    EXPECT_EQ(adventure.front().first, "@shop_name_rescue");
    EXPECT_EQ(adventure.back().first, "@MAINTOWEROPEN_TIME");
    EXPECT_EQ(collectible.front().first, "@COLLECTIBLE_FUSE");
    // Entries at fixed positions inside the table catch a reordering that the first and last entry
    // would not show.
    EXPECT_EQ(collectible[6].first, "@Comskilldesc_1");
    EXPECT_EQ(collectible[10].first, "@collTalent_1001");
    EXPECT_EQ(collectible.back().first, "@skillrouge_name_1730");
    std::set<std::string_view> keys;
    for (const auto& [key, text] : adventure) keys.insert(key);
    for (const auto& [key, text] : collectible) keys.insert(key);
    // The set drops duplicates, so reaching 39 + 143 = 182 proves that no key repeats within a
    // table or across the two.
    EXPECT_EQ(keys.size(), 39u + 143u);
    for (const auto key : keys) EXPECT_EQ(key.front(), '@') << key;
}

TEST(ChineseFallback, LookupsAnswerAsDesigned) {
    struct Case {
        const char* label;
        bool adventure;  // ask the adventure table (which chains) or the collectible one
        const char* key;
        bool found;
        const char* text;
    };
    // The four tier rows are spelled out because their star numbers, 1, 11, 15 and 13, do not rise
    // with the key. Item names run up to 29031, so 29032 must miss.
    const Case cases[] = {
        {"chain reaches the collectible table", true, "@itemname_29005", true, "收藏品5"},
        {"last item name", true, "@itemname_29031", true, "收藏品31"},
        {"collectible table does not chain back", false, "@TOWER_DAY1", false, ""},
        {"case matters", true, "@tower_day1", false, ""},
        {"placeholder kept", true, "@TOWER_CHANGEDLEVEL", true, "{0}层"},
        {"shared item description", false, "@itemdesc_29017", true, "用于解锁对应收藏品，可从道具入口进入收藏品界面。"},
        {"tier 1232", false, "@skillrouge_desc_1232", true, "收藏品共鸣1（1星档），满足伙伴技能等级要求后可融合一次。"},
        {"tier 1233", false, "@skillrouge_desc_1233", true, "收藏品共鸣1（11星档），满足伙伴技能等级要求后可融合一次。"},
        {"tier 1234", false, "@skillrouge_desc_1234", true, "收藏品共鸣1（15星档），满足伙伴技能等级要求后可融合一次。"},
        {"tier 1235", false, "@skillrouge_desc_1235", true, "收藏品共鸣1（13星档），满足伙伴技能等级要求后可融合一次。"},
        {"beyond the item range", true, "@itemname_29032", false, ""},
    };
    for (const auto& c : cases) {
        // The preset differs from the expected texts, so a lookup that reports success without
        // writing is caught. What a miss leaves in the value is not checked.
        std::string value = "untouched";
        const bool found = c.adventure ? AdventureModeChineseFallback::TryGet(c.key, value)
                                       : CollectibleChineseFallback::TryGet(c.key, value);
        EXPECT_EQ(found, c.found) << c.label;
        if (c.found) {
            EXPECT_EQ(value, c.text) << c.label;
        }
    }
}

}  // namespace
