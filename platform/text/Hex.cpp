/*
 * Converts between bytes and hexadecimal digits, the high half of each byte first. Decoding is all
 * or nothing: one bad character discards the whole result.
 */
#include "platform/text/Hex.h"

namespace Text {

std::string HexEncode(const unsigned char* data, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(size * 2, '\0');
    for (size_t i = 0; i < size; ++i) {
        // 0x3F gives "3" from the shift, then "f" from the mask.
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 0x0F];
    }
    return out;
}

std::optional<std::vector<unsigned char>> HexDecode(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned char> out(text.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        const int high = HexDigitValue(text[2 * i]);
        const int low = HexDigitValue(text[2 * i + 1]);
        // Must precede the combination: "0g" would otherwise give 0 * 16 - 1, stored as 255.
        if (high < 0 || low < 0) return std::nullopt;
        out[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return out;
}

bool IsLowerHex(std::string_view text, size_t length) noexcept {
    if (text.size() != length) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace Text
