#include "platform/text/CaseFold.h"

#include <unicode/uchar.h>

#include "platform/text/Utf8.h"

namespace Text {
namespace {

// Above every code point: a byte that starts no well-formed sequence compares as this plus itself.
constexpr char32_t StrayByteBase = 0x110000;

char32_t AsciiCapital(char32_t c) noexcept { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// The comparison key of the character (or stray byte) at `pos`; moves `pos` past it.
char32_t NextKey(std::string_view text, size_t& pos) noexcept {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
        ++pos;
        return AsciiCapital(b);
    }
    char32_t cp = 0;
    if (!Utf8::TryNext(text, pos, cp)) {
        ++pos;
        return StrayByteBase + b;
    }
    // Folding may give an ASCII letter (the Kelvin sign gives "k", the long s gives "s").
    return AsciiCapital(static_cast<char32_t>(u_foldCase(static_cast<UChar32>(cp), U_FOLD_CASE_DEFAULT)));
}

}  // namespace

int CompareIgnoreCase(std::string_view a, std::string_view b) noexcept {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Equal ASCII bytes are equal keys: skip the decoding for the common case.
        if (a[i] == b[j] && static_cast<unsigned char>(a[i]) < 0x80) {
            ++i;
            ++j;
            continue;
        }
        const char32_t x = NextKey(a, i);
        const char32_t y = NextKey(b, j);
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < a.size()) return 1;
    return j < b.size() ? -1 : 0;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept { return CompareIgnoreCase(a, b) == 0; }

}  // namespace Text
