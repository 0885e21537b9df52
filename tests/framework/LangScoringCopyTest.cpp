// The scoring copy against a plain byte-by-byte reading of the same rules, for texts of every
// length around the 16-byte blocks and the tail, built from the characters the filter must find,
// characters that share most of their bytes with them, brackets, backslashes and broken bytes.
#include "framework/detail/LangScoringCopy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Core::detail::CopyBracketedAndScan;
using Core::detail::MojibakeScore;

// What a decoder stepping through the text counts (the rule of MojibakeScore, written plainly).
int PlainScore(const std::string& text) {
    static const char32_t scored[] = {0x951B, 0x9428, 0x9286, 0x6D93, 0x9352, 0x93C0, 0x7441, 0x5B2A, 0x7144,
                                      0x6B12, 0x20AC, 0x701B, 0x612C, 0x70B2, 0xE750, 0xE18A, 0xFFFD};
    int score = 0;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        length = std::min(length, text.size() - i);
        if (length == 3 && b >= 0xE0) {
            const char32_t cp = (char32_t{b & 0x0Fu} << 12) | (char32_t{static_cast<unsigned char>(text[i + 1]) & 0x3Fu} << 6) |
                                (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            for (char32_t s : scored) score += cp == s;
        }
        i += length;
    }
    return score;
}

std::string PlainCopy(std::string text) {
    for (char& c : text) c = c == '<' ? '[' : c == '>' ? ']' : c;
    return text;
}

void ExpectLikeThePlainReading(const std::string& text, const std::string& label) {
    std::string out(text.size(), '\0');
    const auto result = CopyBracketedAndScan(text, out.data());
    EXPECT_EQ(out, PlainCopy(text)) << label;
    EXPECT_EQ(result.backslash, text.find('\\') != std::string::npos) << label;
    EXPECT_EQ(result.scored, PlainScore(text) != 0) << label;
    EXPECT_EQ(MojibakeScore(text), PlainScore(text)) << label;
}

TEST(LangScoringCopy, MatchesThePlainReadingAtEveryPlace) {
    const std::string filler = "中文测试用的句子里有些字";  // 36 bytes of text that scores nothing
    struct Case {
        const char* label;
        std::string piece;
    };
    const Case pieces[] = {
        {"a scored character (锛)", "锛"},
        {"the euro sign", "€"},
        {"the replacement character", "\xEF\xBF\xBD"},
        {"a private-use scored character", "\xEE\x9D\x90"},
        {"a neighbour of a scored character (same lead and second byte)", "\xE9\x94\x9C"},
        {"angle brackets", "<b>"},
        {"a backslash", "\\n"},
        {"a lead byte cut short", "\xE9\x94"},
        {"a four-byte lead swallowing a scored character", "\xF0\xE9\x94\x9B"},
        {"a stray continuation byte", "\x80"},
        {"continuation bytes with the wrong top bits (still read as U+FFFD)", "\xEF\xFF\xFD"},
    };
    for (const auto& c : pieces) {
        for (size_t at = 0; at <= filler.size(); ++at) {
            // Every position in texts of lengths around one and two blocks and the tail.
            for (size_t length : {at, at + 1, at + 2, filler.size()}) {
                std::string text = filler.substr(0, at) + c.piece + filler.substr(at, length > at ? length - at : 0);
                ExpectLikeThePlainReading(text, std::string(c.label) + " at " + std::to_string(at) + " of " +
                                                    std::to_string(text.size()));
            }
        }
    }
}

TEST(LangScoringCopy, RandomTextsOfAllLengthsMatchThePlainReading) {
    const std::vector<std::string> alphabet = {"a", "<", ">", "\\", "\xE9", "\x94", "\x9B", "\xEF\xBF\xBD", "锛", "鐨",
                                               "中", "的", "€", "\xF0", "\x80", "\xE2\x82", " ", "\xEF", "\xFF", "\xFD", "o"};
    std::mt19937 random(2024);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const size_t pieces = random() % 60;
        for (size_t i = 0; i < pieces; ++i) text += alphabet[random() % alphabet.size()];
        ExpectLikeThePlainReading(text, "round " + std::to_string(round));
        if (HasFailure()) return;
    }
}

}  // namespace
