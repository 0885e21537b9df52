#include "framework/detail/LangTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

using Core::detail::LangTable;

// The table against std::map under random stores, replacements, cancelled records and lookups in
// and out of insertion order, across rehashes and arena blocks. Stores are indexed in batches:
// each round stores 20,000 pairs with a lookup half way, so the later half replaces keys both of
// its own batch and of the batch indexed before it.
TEST(LangTable, BehavesLikeAMap) {
    LangTable table;
    std::map<std::string, std::string> reference;
    std::mt19937 rng(11);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20000; ++i) {
            const std::string key = "@k" + std::to_string(rng() % 5000);
            const std::string value(rng() % 40, static_cast<char>('a' + rng() % 26));
            if (i == 10000) {
                EXPECT_EQ(table.Size(), reference.size());  // indexes the first half
            }
            if (rng() % 7 == 0) {
                char* out = table.Begin(key, value.size() + 8);
                out[0] = 'x';
                table.Cancel();  // leaves nothing behind
            } else {
                table.Set(key, value);
                reference[key] = value;
            }
        }
        EXPECT_EQ(table.Size(), reference.size());
        for (const auto& [key, value] : reference) {
            const auto found = table.Find(key);
            ASSERT_TRUE(found.has_value()) << key;
            EXPECT_EQ(*found, value) << key;
        }
        for (int i = 0; i < 1000; ++i) {
            const std::string key = "@k" + std::to_string(rng() % 6000);
            const auto found = table.Find(key);
            const auto it = reference.find(key);
            ASSERT_EQ(found.has_value(), it != reference.end()) << key;
            if (found) {
                EXPECT_EQ(*found, it->second);
            }
        }
        table.Clear();
        reference.clear();
        EXPECT_FALSE(table.Find("@k1").has_value());
    }
}

TEST(LangTable, CommitKeepsOnlyTheWrittenLengthAndLargeTextsGetTheirOwnBlock) {
    LangTable table;
    char* out = table.Begin("@short", 100);
    out[0] = 'h';
    out[1] = 'i';
    table.Commit(2);
    const std::string big(3 << 20, 'z');  // larger than an arena block
    table.Set("@big", big);
    table.Set("", "empty key");
    EXPECT_EQ(*table.Find("@short"), "hi");
    EXPECT_EQ(table.Find("@big")->size(), big.size());
    EXPECT_EQ(*table.Find(""), "empty key");
    EXPECT_EQ(table.Size(), 3u);
}

// A record's reference holds its offset only within the first MiB of a block, so a block larger
// than that (made for one large text) may hold nothing else past that point: neither when a
// cancelled large record leaves it to a smaller one, nor when Clear() hands it out again.
TEST(LangTable, BlocksOfLargeTextsAreNotFilledBeyondTheReferenceRange) {
    const auto fillAndCheck = [](LangTable& table, size_t keysBefore) {
        std::map<std::string, std::string> reference;
        for (int i = 0; i < 60000; ++i) {
            const std::string key = "@k" + std::to_string(i);
            const std::string value(64, static_cast<char>('a' + i % 26));
            table.Set(key, value);
            reference[key] = value;
        }
        ASSERT_EQ(table.Size(), keysBefore + reference.size());
        for (const auto& [key, value] : reference) {
            const auto found = table.Find(key);
            ASSERT_TRUE(found.has_value()) << key;
            ASSERT_EQ(*found, value) << key;
        }
    };
    {
        LangTable table;
        table.Begin("@big", 3 << 20);
        table.Cancel();
        const std::string large(3 << 19, 'z');  // 1.5 MiB, into the 3 MiB block left free
        table.Set("@large", large);
        fillAndCheck(table, 1);
        EXPECT_EQ(table.Find("@large")->size(), large.size());
    }
    {
        LangTable table;
        table.Set("@first", "x");
        table.Set("@big", std::string(3 << 20, 'z'));
        table.Clear();
        fillAndCheck(table, 0);  // runs through the 1 MiB block and then the 3 MiB one
        EXPECT_FALSE(table.Find("@big").has_value());
    }
}

}  // namespace
