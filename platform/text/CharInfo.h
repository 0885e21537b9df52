#pragma once
// Character classes the loaders need, by Unicode property (through ICU).

namespace Text {

class CharInfo final {
public:
    CharInfo() = delete;

    // The Unicode White_Space property: ASCII blanks, U+0085, U+00A0, U+3000 and the other spaces.
    static bool IsWhiteSpace(char32_t codePoint) noexcept;
    // A regular-expression word character: a letter, a decimal digit, a combining mark or a
    // connector punctuation such as "_".
    static bool IsWordChar(char32_t codePoint) noexcept;
};

}  // namespace Text
