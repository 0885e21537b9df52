#include "apps/gameboot/DisplayWidth.h"

namespace GameBoot {
namespace {

// Decodes one code point at `at`; an invalid or cut sequence decodes as its first byte alone.
char32_t Decode(std::string_view s, size_t at, size_t& length) {
    const auto b0 = static_cast<unsigned char>(s[at]);
    length = 1;
    int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
    if (extra <= 0 || at + extra >= s.size()) return b0;
    char32_t c = b0 & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(s[at + i]);
        if ((b & 0xC0) != 0x80) return b0;
        c = (c << 6) | (b & 0x3F);
    }
    length = static_cast<size_t>(extra) + 1;
    return c;
}

}  // namespace

int CodePointWidth(char32_t c) {
    if (c == 0) return 0;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return 0;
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
    for (size_t at = 0; at < text.size();) {
        size_t length = 1;
        width += CodePointWidth(Decode(text, at, length));
        at += length;
    }
    return width;
}

std::string FitToWidth(std::string_view text, int width) {
    std::string out;
    int used = 0;
    for (size_t at = 0; at < text.size();) {
        size_t length = 1;
        int w = CodePointWidth(Decode(text, at, length));
        if (used + w > width) break;
        out.append(text.substr(at, length));
        used += w;
        at += length;
    }
    out.append(static_cast<size_t>(width - used), ' ');
    return out;
}

std::vector<std::string> WrapToWidth(std::string_view text, int width) {
    std::vector<std::string> lines;
    std::string line;
    int used = 0;
    for (size_t at = 0; at < text.size();) {
        size_t length = 1;
        char32_t c = Decode(text, at, length);
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            used = 0;
            at += length;
            continue;
        }
        int w = CodePointWidth(c);
        if (used + w > width && !line.empty()) {
            lines.push_back(line);
            line.clear();
            used = 0;
        }
        line.append(text.substr(at, length));
        used += w;
        at += length;
    }
    lines.push_back(line);
    return lines;
}

}  // namespace GameBoot
