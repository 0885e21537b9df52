// The core every language reader stores through: the escapes of loose JSON strings, the mojibake
// score, and StoreNormalized with its fast path for values that need no normalising.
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

namespace {

// The characters that garbling leaves behind (see MojibakeScore), as a bitmap over U+0000-U+FFFF.
constexpr char32_t ScoredCharacters[] = {0x951B, 0x9428, 0x9286, 0x6D93, 0x9352, 0x93C0, 0x7441, 0x5B2A, 0x7144,
                                         0x6B12, 0x20AC, 0x701B, 0x612C, 0x70B2, 0xE750, 0xE18A, 0xFFFD};

constexpr std::array<uint64_t, 1024> ScoreBitmap = [] {
    std::array<uint64_t, 1024> bits{};
    for (char32_t cp : ScoredCharacters) bits[cp >> 6] |= uint64_t{1} << (cp & 63);
    return bits;
}();

// Counts scored characters; every one of them is a three-byte sequence, so only those are decoded.
// When `out` is given, the text is copied there with "<" and ">" turned into "[" and "]".
template <bool Copy>
int ScoreAndCopy(std::string_view text, char* out) {
    int score = 0;
    const size_t n = text.size();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    if constexpr (Copy) {
        if (n > 0) std::memcpy(out, s, n);
    }
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            if constexpr (Copy) {
                if (b == '<') out[i] = '[';
                else if (b == '>') out[i] = ']';
            }
            ++i;
            continue;
        }
        size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (i + length > n) length = n - i;
        if (length == 3) {
            const char32_t cp = (char32_t{b & 0x0Fu} << 12) | (char32_t{s[i + 1] & 0x3Fu} << 6) | (s[i + 2] & 0x3Fu);
            if ((ScoreBitmap[cp >> 6] >> (cp & 63)) & 1) ++score;
        }
        i += length;
    }
    return score;
}

}  // namespace

int MojibakeScore(std::string_view text) { return ScoreAndCopy<false>(text, nullptr); }

void StoreNormalized(LangTable& target, std::string_view key, std::string_view value) {
    // Fast path for the usual value: no escapes and nothing to repair, normalised straight into
    // the table's memory. Anything else takes the general NormalizeLanguageValue.
    if (value.find('\\') == std::string_view::npos) {
        char* out = target.Begin(key, value.size());
        if (ScoreAndCopy<true>(value, out) == 0) {
            target.Commit(value.size());
            return;
        }
        target.Cancel();
    }
    target.Set(key, Lang::NormalizeLanguageValue(value));
}

}  // namespace Core::detail
