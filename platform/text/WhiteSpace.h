#pragma once
// Trimming and blank tests with one white-space set: the Unicode White_Space property
// (CharInfo::IsWhiteSpace), which covers the ASCII blanks, U+0085, U+00A0, U+3000 and the other
// spaces. Use these wherever a text is to lose its "white space"; do not write another set.
//
//     Text::TrimWhiteSpace("\u3000Hotfix.dll \n")   // "Hotfix.dll"
//     Text::IsBlank(" \u00A0")                        // true
//
// The input is UTF-8. Bytes that are not valid UTF-8 are never white space, so trimming never cuts
// a malformed sequence in half and never removes anything but whole white-space characters.

#include <optional>
#include <string>
#include <string_view>

namespace Text {

// The text without leading and trailing white space (a view into the input).
std::string_view TrimWhiteSpace(std::string_view text) noexcept;
std::string_view TrimStartWhiteSpace(std::string_view text) noexcept;
std::string_view TrimEndWhiteSpace(std::string_view text) noexcept;

// True when the text is empty or holds only white space.
bool IsBlank(std::string_view text) noexcept;
// True when the text is absent, empty or holds only white space.
inline bool IsAbsentOrBlank(const std::optional<std::string>& text) noexcept {
    return !text.has_value() || IsBlank(*text);
}

}  // namespace Text
