#include "platform/text/WhiteSpace.h"

#include "platform/text/CharInfo.h"

namespace Text {
namespace {

// Decodes one well-formed UTF-8 sequence at the start of `text`; the length is 0 when the bytes
// there are not a valid sequence (such bytes are not white space).
struct Decoded {
    char32_t codePoint = 0;
    size_t length = 0;
};

Decoded DecodeFirst(std::string_view text) noexcept {
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 < 0x80) return {b0, 1};
    size_t length = 0;
    char32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) { length = 2; cp = b0 & 0x1F; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) { length = 3; cp = b0 & 0x0F; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { length = 4; cp = b0 & 0x07; }
    else return {};
    if (text.size() < length) return {};
    for (size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (b & 0x3F);
    }
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, length};
}

// The length of the white-space character that ends `text`, or 0.
size_t WhiteSpaceAtEnd(std::string_view text) noexcept {
    // A UTF-8 sequence is at most four bytes; try each possible start from the nearest.
    for (size_t length = 1; length <= 4 && length <= text.size(); ++length) {
        const auto b = static_cast<unsigned char>(text[text.size() - length]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: the start lies further back
        const Decoded d = DecodeFirst(text.substr(text.size() - length));
        return d.length == length && CharInfo::IsWhiteSpace(d.codePoint) ? length : 0;
    }
    return 0;
}

}  // namespace

std::string_view TrimStartWhiteSpace(std::string_view text) noexcept {
    while (!text.empty()) {
        const Decoded d = DecodeFirst(text);
        if (d.length == 0 || !CharInfo::IsWhiteSpace(d.codePoint)) break;
        text.remove_prefix(d.length);
    }
    return text;
}

std::string_view TrimEndWhiteSpace(std::string_view text) noexcept {
    while (const size_t length = WhiteSpaceAtEnd(text)) text.remove_suffix(length);
    return text;
}

std::string_view TrimWhiteSpace(std::string_view text) noexcept {
    return TrimEndWhiteSpace(TrimStartWhiteSpace(text));
}

bool IsBlank(std::string_view text) noexcept { return TrimStartWhiteSpace(text).empty(); }

}  // namespace Text
