/*
 * Validates, decodes and encodes UTF-8. Decode and TryNext share SequenceLength, which measures
 * the sequence at a position and reports malformed input as a negative length. Decode replaces
 * each malformed stretch with the replacement character, TryNext refuses it, and Next turns that
 * refusal into U+FFFD. Append works the other way, from code point to bytes.
 */
#include "platform/text/Utf8.h"

#include <simdjson.h>

namespace Text {
namespace {

// Length of the valid sequence starting at `pos`, or the length of its maximal invalid subpart
// negated (at least 1), following the well-formed byte table of the Unicode standard.
int SequenceLength(std::string_view s, size_t pos) noexcept {
    // Reads s[pos] unchecked, so `pos` must lie inside the text.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) return 1;
    int need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        // The second byte's range narrows for four lead bytes: after E0 and F0 to bar overlong
        // forms, after ED to bar surrogates, after F4 to stay within U+10FFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i <= need; ++i) {
        if (pos + i >= s.size()) return -i;
        const unsigned char b = byte(pos + i);
        const unsigned char l = i == 1 ? lo : 0x80, h = i == 1 ? hi : 0xBF;
        // `i` bytes were acceptable before this one. E2 82 41 fails at i = 2 and returns -2, so
        // Decode writes one replacement and still keeps the "A".
        if (b < l || b > h) return -i;
    }
    return need + 1;
}

}  // namespace

bool Utf8::IsValid(std::string_view bytes) noexcept { return simdjson::validate_utf8(bytes.data(), bytes.size()); }

std::string Utf8::Decode(std::string_view bytes) {
    if (IsValid(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 16);
    size_t pos = 0;
    while (pos < bytes.size()) {
        const int len = SequenceLength(bytes, pos);
        if (len > 0) {
            out.append(bytes.substr(pos, static_cast<size_t>(len)));
            pos += static_cast<size_t>(len);
        } else {
            out.append(ReplacementCharacter);
            pos += static_cast<size_t>(-len);
        }
    }
    return out;
}

void Utf8::Append(std::string& out, char32_t cp) {
    // Surrogates and values above U+10FFFF have no valid encoding, so U+FFFD is written instead.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // U+20AC splits into 2, 2 and 2C, giving E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// False means either the end of the text or a malformed sequence; `pos` and `codePoint` are then
// unchanged.
bool Utf8::TryNext(std::string_view text, size_t& pos, char32_t& codePoint) noexcept {
    if (pos >= text.size()) return false;
    const int len = SequenceLength(text, pos);
    if (len <= 0) return false;
    const auto b = [&](int i) { return static_cast<char32_t>(static_cast<unsigned char>(text[pos + i])); };
    switch (len) {
        case 1: codePoint = b(0); break;
        case 2: codePoint = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F); break;
        case 3: codePoint = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F); break;
        default: codePoint = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F); break;
    }
    pos += static_cast<size_t>(len);
    return true;
}

char32_t Utf8::Next(std::string_view text, size_t& pos) noexcept {
    char32_t cp = 0;
    if (TryNext(text, pos, cp)) return cp;
    // One byte is skipped on failure, so a reading loop moves on. Callers check for the end first,
    // since there too it returns U+FFFD and advances.
    ++pos;
    return 0xFFFD;
}

}  // namespace Text
