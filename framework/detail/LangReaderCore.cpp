// The core every language reader stores through: the escapes of loose JSON strings and
// StoreNormalized with its fast path for values that need no normalising (the scoring copy,
// LangScoringCopy.cpp).
#include <array>
#include <cstdint>
#include <cstring>

#include "framework/Lang.h"
#include "framework/detail/LangReaders.h"
#include "platform/text/Hex.h"
#include "platform/text/Utf8.h"

namespace Core::detail {
namespace {

// Four characters after "\u" read as a hexadecimal number; -1 otherwise. The number parser
// tolerates blanks around the digits, and only its own set: tab, line feed, vertical tab, form
// feed, carriage return and space. That is the parser's rule, not "white space" in the sense of
// Text::TrimWhiteSpace: a no-break space next to the digits makes them no number.
int ParseHex4(std::string_view digits) {
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const size_t b = digits.find_first_not_of(blanks);
    if (b == std::string_view::npos) return -1;
    const size_t e = digits.find_last_not_of(blanks) + 1;
    int value = 0;
    for (size_t i = b; i < e; ++i) {
        const int d = Text::HexDigitValue(digits[i]);
        if (d < 0) return -1;
        value = value * 16 + d;
    }
    return value;
}

}  // namespace

std::string UnescapeLooseJsonString(std::string_view value) {
    if (value.empty() || value.find('\\') == std::string_view::npos) return std::string(value);
    std::string out;
    out.reserve(value.size());
    const size_t n = value.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = value[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (i + 1 >= n) {
            out.push_back('\\');  // a final backslash stays
            break;
        }
        const char e = value[++i];
        switch (e) {
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                const int code = i + 4 < n ? ParseHex4(value.substr(i + 1, 4)) : -1;
                if (code < 0) {
                    out.push_back('u');
                    break;
                }
                i += 4;
                char32_t cp = static_cast<char32_t>(code);
                // A high surrogate followed by an escaped low one is one character.
                if (cp >= 0xD800 && cp <= 0xDBFF && i + 6 < n && value[i + 1] == '\\' && value[i + 2] == 'u') {
                    const int low = ParseHex4(value.substr(i + 3, 4));
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
                        i += 6;
                    }
                }
                Text::Utf8::Append(out, cp);
                break;
            }
            default: out.push_back(e); break;  // a quote, a backslash, a slash or anything else stands for itself
        }
    }
    return out;
}

void StoreNormalized(LangTable& target, std::string_view key, std::string_view value) {
    const uint64_t hash = LangTable::HashOf(key);
    // Fast path for the usual value: no escapes and nothing to repair, normalised straight into
    // the table's memory. (The bracketed copy scores as the text does: brackets are ASCII, and no
    // scored character has an ASCII byte.) Anything else takes the general NormalizeLanguageValue.
    char* out = target.Begin(key, value.size(), hash);
    const ScoringCopy copy = CopyBracketedAndScan(value, out);
    if (!copy.backslash && !copy.scored) {
        target.Commit(value.size());
        return;
    }
    target.Cancel();
    const std::string normalized = Lang::NormalizeLanguageValue(value);
    out = target.Begin(key, normalized.size(), hash);
    if (!normalized.empty()) std::memcpy(out, normalized.data(), normalized.size());
    target.Commit(normalized.size());
}

}  // namespace Core::detail
