/*
 * Measures, cuts and wraps UTF-8 text one code point at a time. ForEachCodePoint decodes, and a
 * visitor adds up widths and re-encodes the characters it keeps, which is how invalid bytes come
 * out as U+FFFD. FitToWidth and CutWithEllipsis share StartWithin, while WrapToWidth tracks its
 * own current line.
 */
#include "apps/gameboot/DisplayWidth.h"

#include <utility>

#include "platform/text/Utf8.h"

namespace GameBoot {
namespace {

// Calls `visit(codePoint)` for each character; an invalid byte is one U+FFFD.
template <class Visit>
void ForEachCodePoint(std::string_view text, Visit&& visit) {
    // There is no increment here: Next moves `at` past the character it decodes.
    for (size_t at = 0; at < text.size();) {
        if (!visit(Text::Utf8::Next(text, at))) return;
    }
}

// The longest start of `text` that fits in `width` units, and the units it takes.
std::pair<std::string, int> StartWithin(std::string_view text, int width, const std::function<int(char32_t)>& widthOf) {
    std::string out;
    int used = 0;
    ForEachCodePoint(text, [&](char32_t c) {
        const int w = widthOf(c);
        // Stops at the first character that does not fit, even if a narrower one follows: "中文a" in
        // 3 columns gives "中" with 2 used.
        if (used + w > width) return false;
        Text::Utf8::Append(out, c);
        used += w;
        return true;
    });
    return {std::move(out), used};
}

}  // namespace

int CodePointWidth(char32_t c) {
    if (c == 0) return 0;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return 0;
    // Combining marks, zero-width characters and variation selectors add nothing to the character
    // they follow.
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) || (c >= 0xFE00 && c <= 0xFE0F)) return 0;
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
                      (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                      (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
                      (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

int DisplayWidth(std::string_view text) {
    int width = 0;
    ForEachCodePoint(text, [&](char32_t c) {
        width += CodePointWidth(c);
        return true;
    });
    return width;
}

std::string FitToWidth(std::string_view text, int width) {
    auto [out, used] = StartWithin(text, width, CodePointWidth);
    // A wide character that did not fit can leave one column over: "中文" in 3 columns becomes "中"
    // and one space.
    if (width > used) out.append(static_cast<size_t>(width - used), ' ');
    return out;
}

std::vector<std::string> WrapToWidth(std::string_view text, int width, const std::function<int(char32_t)>& widthOf) {
    std::vector<std::string> lines;
    std::string line;
    int used = 0;
    ForEachCodePoint(text, [&](char32_t c) {
        if (c == '\n') {
            lines.push_back(std::move(line));
            // A moved-from string has an unspecified value, so it is cleared before the next line
            // is collected.
            line.clear();
            used = 0;
            return true;
        }
        const int w = widthOf(c);
        // Without the empty check, a character wider than the line would first push an empty line.
        if (used + w > width && !line.empty()) {
            lines.push_back(std::move(line));
            line.clear();
            used = 0;
        }
        Text::Utf8::Append(line, c);
        used += w;
        return true;
    });
    // Pushed even when empty, so empty text gives one empty line and "a\n" gives "a" and "".
    lines.push_back(std::move(line));
    return lines;
}

std::string CutWithEllipsis(std::string_view text, int width, const std::function<int(char32_t)>& widthOf) {
    constexpr char32_t Ellipsis = U'\u2026';
    if (width < widthOf(Ellipsis)) return {};  // not even the mark fits
    // Room for the mark is set aside first: "abcdef" in 5 columns keeps "abcd". The mark is added
    // even to text that would fit whole, so callers must know that something was left out.
    std::string out = StartWithin(text, width - widthOf(Ellipsis), widthOf).first;
    Text::Utf8::Append(out, Ellipsis);
    return out;
}

}  // namespace GameBoot
