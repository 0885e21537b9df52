/*
 * Converts between UTF-8 and UTF-16 one code point at a time, and tests whether a name can go to
 * JNI unchanged. The two converters replace malformed input with U+FFFD and carry on, while the
 * name test rejects it.
 */
#include "platform/java/detail/Utf16.h"

#include <cstdint>

namespace Java::detail {
namespace {

constexpr char32_t Replacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // The 20 bits left are split over two surrogates: U+1F600 leaves 0xF600, giving D83D and
        // DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view in) {
    std::u16string out;
    // Enough for any input, as no sequence yields more units than it has bytes.
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        auto b = static_cast<uint8_t>(in[i]);
        size_t length = 0;
        char32_t c = 0;
        // Smallest code point that needs this length; anything below it is an overlong form.
        char32_t min = 0;
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            length = 2, c = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3, c = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4, c = b & 0x07, min = 0x10000;
        } else {
            out += static_cast<char16_t>(Replacement);
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j < length && i + j < in.size(); ++j) {
            auto next = static_cast<uint8_t>(in[i + j]);
            // Stops at a byte that is no continuation without consuming it, so E2 41 gives U+FFFD
            // and then "A".
            if ((next & 0xC0) != 0x80) break;
            c = (c << 6) | (next & 0x3F);
        }
        // Rejects cut-off sequences, overlong forms such as C0 80, values past the Unicode range
        // and encoded surrogates.
        if (j < length || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // One replacement for the lead byte and the continuation bytes that followed it.
            out += static_cast<char16_t>(Replacement);
            i += j;
            continue;
        }
        AppendUtf16(out, c);
        i += length;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        // A high surrogate counts only with a low one right after it; the bounds test must come
        // before in[i + 1] is read.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form.
            c = Replacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// JNI takes names as NUL-terminated modified UTF-8, which agrees with standard UTF-8 except for
// U+0000 and code points above U+FFFF. Names with either are refused, as are empty and malformed
// ones.
bool IsJniSafeName(std::string_view in) {
    if (in.empty()) return false;
    size_t i = 0;
    while (i < in.size()) {
        auto b = static_cast<uint8_t>(in[i]);
        if (b == 0) return false;
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t length = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 0;
        if (length == 0 || i + length > in.size()) return false;  // stray, 4-byte or truncated
        char32_t c = b & (length == 2 ? 0x1F : 0x0F);
        for (size_t j = 1; j < length; ++j) {
            auto next = static_cast<uint8_t>(in[i + j]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        // The same overlong and surrogate rules as in Utf8ToUtf16, but a failure refuses the whole
        // name.
        if ((length == 2 && c < 0x80) || (length == 3 && c < 0x800) || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace Java::detail
