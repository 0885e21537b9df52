#pragma once
// Hexadecimal text: the one encoder and decoder of the code base. Encoding writes lower-case
// digits (the form manifests, signatures and cache names use); decoding accepts both cases.
//
//     Text::HexEncode(digest, 32)              // 64 lower-case digits
//     Text::HexDigitValue('F')                 // 15; -1 for a character that is not a digit
//     Text::IsLowerHex(name.substr(0, 64), 64) // exactly 64 digits 0-9a-f

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Text {

std::string HexEncode(const unsigned char* data, size_t size);
inline std::string HexEncode(std::string_view bytes) {
    return HexEncode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The value of one hexadecimal digit (either case), or -1.
constexpr int HexDigitValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes an even-length run of hexadecimal digits stands for; nothing for any other text.
std::optional<std::vector<unsigned char>> HexDecode(std::string_view text);

// True when `text` is exactly `length` lower-case hexadecimal digits.
bool IsLowerHex(std::string_view text, size_t length) noexcept;

}  // namespace Text
