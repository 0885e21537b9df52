/*
 * Checks case-insensitive comparison of UTF-8 text through three entry points that have to agree:
 * equality, three-way comparison and the ordering used as a map's comparator. Fixed pairs pin down
 * which characters fold together, then a mixed key set tests the ordering's laws. Malformed bytes
 * appear throughout, since they must compare consistently too.
 */
#include "platform/text/CaseFold.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

TEST(CaseFold, EqualWhenOnlyLetterCaseDiffers) {
    struct Case {
        const char* label;
        std::string a;
        std::string b;
        bool equal;
    };
    // Folding maps one character to one character, so pairs may differ in byte length and still be
    // equal: the Kelvin sign takes three bytes and "K" one. Sharp s against "SS" would need one
    // character to become two, so it stays unequal.
    const Case cases[] = {
        {"ASCII", "Channel", "cHANNEL", true},
        {"Latin-1 umlaut", "\u00C4pfel", "\u00E4PFEL", true},
        {"Greek, final sigma folds with sigma", "\u03A3\u038A\u03A3\u03A5\u03A6\u039F\u03A3",
         "\u03C3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2", true},
        {"Cyrillic", "\u041F\u0420\u0418\u0412\u0415\u0422", "\u043F\u0440\u0438\u0432\u0435\u0442", true},
        {"Kelvin sign folds to an ASCII letter", "\u212Aey", "KEY", true},
        {"long s folds to s", "\u017Fort", "SORT", true},
        {"Deseret, beyond the BMP", "\U00010400", "\U00010428", true},
        {"sharp s is one character, not ss", "stra\u00DFe", "STRASSE", false},
        {"different letters", "a", "b", false},
        {"a prefix is not equal", "Chan", "channel", false},
        {"a stray byte equals only itself", "a\x80", "A\x80", true},
        {"different stray bytes differ", "\x80", "\x81", false},
        {"a stray byte is not U+FFFD", "\xFF", "\uFFFD", false},
        {"a truncated sequence is not the character", "\xC3", "\u00C3", false},
        {"empty", "", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text::EqualsIgnoreCase(c.a, c.b), c.equal) << c.label;
        // Equality has to be symmetric, so each pair is also tried the other way round.
        EXPECT_EQ(Text::EqualsIgnoreCase(c.b, c.a), c.equal) << c.label << " (swapped)";
    }
}

TEST(CaseFold, OrdersAsciiAsCapitalsAndStrayBytesLast) {
    // The underscore (0x5F) lies between "Z" (0x5A) and "a" (0x61), so these two lines would turn
    // out the other way if letters were compared in lower case.
    EXPECT_LT(Text::CompareIgnoreCase("a", "_"), 0);  // "A" < "_"
    EXPECT_LT(Text::CompareIgnoreCase("z", "_"), 0);  // "Z" < "_"
    EXPECT_LT(Text::CompareIgnoreCase("ab", "ABC"), 0);
    EXPECT_GT(Text::CompareIgnoreCase("\u00E4", "z"), 0);
    // U+10FFFF is the highest code point, so a stray byte sorts after any valid character.
    EXPECT_GT(Text::CompareIgnoreCase("\x80", "\U0010FFFF"), 0);
}

// A std::map needs a strict weak order over every key it may meet, broken bytes included.
TEST(CaseFold, IsAStrictWeakOrderOverMixedKeys) {
    // Chosen to collide or nearly collide: case variants, a truncated sequence beside its complete
    // character, and stray bytes alone and after a letter.
    const std::vector<std::string> keys = {
        "", "a", "A", "_", "b", "\u00C4", "\u00E4", "\u212A", "k", "\x80", "\x81", "a\x80", "\xC3",
        "\u00C3", "\uFFFD", "\u03C3", "\u03C2", "\u03A3", "ss", "\u00DF", "\xE4\xB8", "\xE4\xB8\xAD",
    };
    const Text::IgnoreCaseLess less;
    for (const auto& x : keys) {
        EXPECT_FALSE(less(x, x)) << x;
        for (const auto& y : keys) {
            EXPECT_FALSE(less(x, y) && less(y, x)) << x << " / " << y;
            // Keys that neither precede nor follow each other share one map slot, so this must
            // match what EqualsIgnoreCase says.
            const bool equivalent = !less(x, y) && !less(y, x);
            EXPECT_EQ(equivalent, Text::EqualsIgnoreCase(x, y)) << x << " / " << y;
            for (const auto& z : keys) {
                // Transitivity, over all 22 * 22 * 22 = 10,648 triples.
                EXPECT_FALSE(less(x, y) && less(y, z) && !less(x, z)) << x << " / " << y << " / " << z;
            }
        }
    }
    std::map<std::string, int, Text::IgnoreCaseLess> map;
    // Each slot counts how many of the listed keys fold together.
    for (const auto& key : keys) ++map[key];
    EXPECT_EQ(map.at("K"), 2);                 // "k" and the Kelvin sign
    EXPECT_EQ(map.at("\u03C3"), 3);            // the three sigmas
    EXPECT_EQ(map.at("\u00E4"), 2);
    // Neither "\x81" nor "a\x80" has joined this slot.
    EXPECT_EQ(map.at("\x80"), 1);
}

}  // namespace
