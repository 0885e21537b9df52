#include "platform/text/JsonString.h"

#include "platform/text/Hex.h"

namespace Text {
namespace {

// The letter after the backslash of `c`'s two-character escape, or 0 when it has none.
char ShortEscape(char c, JsonControlEscapes style) {
    switch (c) {
        case '"': return '"';
        case '\\': return '\\';
        case '\n': return 'n';
        case '\r': return 'r';
        case '\t': return 't';
        case '\b': return style == JsonControlEscapes::Short ? 'b' : 0;
        case '\f': return style == JsonControlEscapes::Short ? 'f' : 0;
        default: return 0;
    }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text, JsonControlEscapes style) {
    out += '"';
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes are negative and would pass the `< 0x20` test below;
        // the unsigned copy prevents that.
        const auto byte = static_cast<unsigned char>(c);
        if (const char letter = ShortEscape(c, style)) {
            out += '\\';
            out += letter;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += HexEncode(&byte, 1);
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace Text
