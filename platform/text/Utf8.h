#pragma once
// UTF-8 helpers: validation, decoding with U+FFFD for invalid bytes, and code point appending.
//
//   std::string clean = Text::Utf8::Decode(bytesFromDisk);   // always valid UTF-8
//
// Decode replaces each maximal invalid subpart (the longest prefix of a broken sequence) by one
// U+FFFD, the rule the platform's text decoders follow, so "\xE4\xB8" gives one U+FFFD, not two.

#include <string>
#include <string_view>

namespace Text {

class Utf8 final {
public:
    Utf8() = delete;

    static bool IsValid(std::string_view bytes) noexcept;
    // Valid UTF-8 with every invalid subpart replaced by U+FFFD; valid input comes back unchanged.
    static std::string Decode(std::string_view bytes);
    // Appends the UTF-8 form of `codePoint`; surrogates and values above U+10FFFF append U+FFFD.
    static void Append(std::string& out, char32_t codePoint);
    // Decodes the code point starting at `pos` of valid UTF-8 and moves `pos` past it. On an
    // invalid byte it yields U+FFFD and moves by one byte, so a scan always ends.
    static char32_t Next(std::string_view text, size_t& pos) noexcept;
    // Decodes one well-formed sequence at `pos` into `codePoint` and moves `pos` past it; false,
    // with both left as they were, when the bytes at `pos` are not one (or `pos` is at the end).
    static bool TryNext(std::string_view text, size_t& pos, char32_t& codePoint) noexcept;

    static constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";
};

}  // namespace Text
