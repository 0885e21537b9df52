#pragma once
// JSON string literals: the one writer of the code base, for every file that writes JSON by hand
// (the preferences file, the package manifest).
//
//     std::string out = "{\"name\": ";
//     Text::AppendJsonString(out, name);    // "Hotfix.dll", quotes and escapes included
//
// Escaped: `"` and `\`, and every byte below 0x20: \n, \r and \t in their short forms, the others
// as \u00XX with lower-case digits. Backspace and form feed are \b and \f by default; a writer
// whose earlier files wrote them as \u0008 and \u000c asks for that, so its output stays the same
// byte for byte (readers compare and hash such files). Every other byte, 0x7F and UTF-8 included,
// is copied as it is; nothing checks UTF-8, so a caller that needs valid JSON hands in valid
// UTF-8 (a JSON reader refuses anything else).

#include <string>
#include <string_view>

namespace Text {

// How backspace (0x08) and form feed (0x0C) are written: both forms are valid JSON.
enum class JsonControlEscapes {
    Short,    // \b and \f
    Unicode,  // \u0008 and \u000c
};

// Appends `text` to `out` as a JSON string literal, quotes included.
void AppendJsonString(std::string& out, std::string_view text,
                      JsonControlEscapes style = JsonControlEscapes::Short);

}  // namespace Text
