#include "framework/detail/LangReaders.h"

#include <array>
#include <cstring>
#include <optional>

#include "framework/Lang.h"
#include "platform/text/CharInfo.h"
#include "platform/text/JsonConvert.h"
#include "platform/text/JsonDocument.h"
#include "platform/text/Utf8.h"

namespace Core::detail {
namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";
constexpr std::string_view KeyToken = "\"key\"";
constexpr std::string_view ValueToken = "\"value\"";

void Store(LangTable& target, std::string_view key, std::string_view value) { StoreNormalized(target, key, value); }

// The last member of that name, as a reader that keeps one value per name would see it.
std::optional<simdjson::dom::element> Member(simdjson::dom::object object, std::string_view name) {
    std::optional<simdjson::dom::element> found;
    for (auto field : object)
        if (field.key == name) found = field.value;
    return found;
}

std::string TokenText(simdjson::dom::element token) { return Text::JsonConvert::ToText(token); }

// The token's text without a copy for strings (a view into the document); other tokens get
// their text form in `scratch`.
std::string_view TokenView(simdjson::dom::element token, std::string& scratch) {
    std::string_view view;
    if (!token.get_string().get(view)) return view;
    scratch = TokenText(token);
    return scratch;
}

size_t SkipLeadingWhiteSpace(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t next = pos;
        if (!Text::CharInfo::IsWhiteSpace(Text::Utf8::Next(text, next))) break;
        pos = next;
    }
    return pos;
}

std::string_view Trim(std::string_view text) {
    text.remove_prefix(SkipLeadingWhiteSpace(text));
    // Trailing: walk back to the start of each code point.
    while (!text.empty()) {
        size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        size_t pos = start;
        if (!Text::CharInfo::IsWhiteSpace(Text::Utf8::Next(text, pos))) break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

void LoadLineListInto(LangTable& target, std::string_view text) {
    // Lines end at "\r\n", "\r" or "\n"; empty lines are kept so that pairs stay aligned.
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    lines.push_back(text.substr(start));
    for (size_t i = 1; i < lines.size(); i += 2) {
        const std::string_view key = Trim(lines[i - 1]);
        if (!key.empty()) Store(target, key, lines[i]);
    }
}

// Position of ":" then of the opening quote after it, searching from `from`; npos if missing.
size_t OpeningQuoteAfterColon(std::string_view text, size_t from) {
    const size_t colon = text.find(':', from);
    if (colon == std::string_view::npos) return colon;
    return text.find('"', colon + 1);
}

}  // namespace

void LoadTextInto(LangTable& target, std::string_view input, bool padded) {
    if (input.empty()) return;
    if (input.substr(0, Bom.size()) == Bom) input.remove_prefix(Bom.size());
    const size_t first = SkipLeadingWhiteSpace(input);
    // Text resources are decoded before they are read: invalid bytes become U+FFFD. The JSON
    // reader does that by itself, so only the other readers need it done here.
    std::string decoded;
    const auto decode = [&] {
        if (decoded.empty() && !Text::Utf8::IsValid(input)) {
            decoded = Text::Utf8::Decode(input);
            input = decoded;
        }
    };
    if (first >= input.size() || input[first] != '{') {
        decode();
        LoadLineListInto(target, input);
        return;
    }
    try {
        // In place when the caller's buffer has the parser's padding after it.
        const auto doc = padded ? Text::JsonDocument::ParsePadded(input) : Text::JsonDocument::Parse(input);
        const auto root = doc.Object();
        simdjson::dom::array list;
        simdjson::dom::object values;
        if (auto strings = Member(root, "strings"); strings && !strings->get_array().get(list)) {
            LoadStringListInto(target, list);
        } else if (auto entries = Member(root, "entries"); entries && !entries->get_array().get(list)) {
            LoadEntryListInto(target, list);
        } else if (auto object = Member(root, "values"); object && !object->get_object().get(values)) {
            LoadObjectInto(target, values);
        } else {
            LoadObjectInto(target, root);
        }
        return;
    } catch (const std::exception&) {
        // Not one well-formed object: the loose readers below take over.
    }
    decode();
    if (!TryLoadLooseEntryListInto(target, input)) TryLoadLooseStringListInto(target, input);
}

void LoadStringListInto(LangTable& target, simdjson::dom::array strings) {
    std::optional<std::string> pendingKey;
    for (auto element : strings) {
        simdjson::dom::object object;
        if (element.get_object().get(object)) continue;
        const auto value = Member(object, "value");
        if (!value) continue;
        std::string text = TokenText(*value);
        if (text.empty()) continue;
        if (text.front() == '@') {
            pendingKey = std::move(text);
        } else if (pendingKey) {
            Store(target, *pendingKey, text);
            pendingKey.reset();
        }
    }
}

void LoadEntryListInto(LangTable& target, simdjson::dom::array entries) {
    target.Grow(entries.size());
    std::string keyScratch, valueScratch;
    // The "key" of an entry object, or none.
    const auto keyOf = [](simdjson::dom::element element, std::optional<simdjson::dom::element>& value) {
        std::optional<simdjson::dom::element> key;
        simdjson::dom::object object;
        if (element.get_object().get(object)) return key;
        for (auto field : object) {
            if (field.key == "key") key = field.value;
            else if (field.key == "value") value = field.value;
        }
        return key;
    };
    // One entry ahead: its probe slot is fetched while the current entry is stored, which hides
    // the cache miss of a large table.
    auto it = entries.begin();
    const auto end = entries.end();
    std::optional<simdjson::dom::element> nextValue;
    std::optional<simdjson::dom::element> nextKey = it != end ? keyOf(*it, nextValue) : std::nullopt;
    while (it != end) {
        const auto key = nextKey;
        const auto value = nextValue;
        ++it;
        nextValue.reset();
        nextKey = it != end ? keyOf(*it, nextValue) : std::nullopt;
        std::string_view nextText;
        if (nextKey && !nextKey->get_string().get(nextText)) target.Prefetch(nextText);
        if (!key) continue;
        const std::string_view keyText = TokenView(*key, keyScratch);
        if (keyText.empty()) continue;
        Store(target, keyText, value ? TokenView(*value, valueScratch) : std::string_view());
    }
}

void LoadObjectInto(LangTable& target, simdjson::dom::object values) {
    target.Grow(values.size());
    std::string scratch;
    for (auto field : values) {
        if (field.value.is_null()) {
            Store(target, field.key, {});
        } else {
            Store(target, field.key, TokenView(field.value, scratch));
        }
    }
}

bool TryLoadLooseEntryListInto(LangTable& target, std::string_view text) {
    constexpr auto npos = std::string_view::npos;
    size_t keyAt = text.find(KeyToken);
    if (keyAt == npos) return false;
    bool stored = false;
    for (;;) {
        const size_t keyQuote = OpeningQuoteAfterColon(text, keyAt + KeyToken.size());
        if (keyQuote == npos) break;
        size_t p = 0;
        const std::string key = ReadLooseJsonString(text, keyQuote + 1, p);
        const size_t valueAt = text.find(ValueToken, p);
        const size_t nextKey = text.find(KeyToken, p);
        if (key.empty() || valueAt == npos || (nextKey != npos && nextKey < valueAt)) {
            // This key has no value of its own.
            if (nextKey == npos) break;
            keyAt = nextKey;
            continue;
        }
        const size_t valueQuote = OpeningQuoteAfterColon(text, valueAt + ValueToken.size());
        if (valueQuote == npos) break;
        size_t next = 0;
        const std::string value = ReadLooseJsonString(text, valueQuote + 1, next);
        Store(target, key, value);
        stored = true;
        keyAt = text.find(KeyToken, next);
        if (keyAt == npos) break;
    }
    return stored;
}

bool TryLoadLooseStringListInto(LangTable& target, std::string_view text) {
    constexpr auto npos = std::string_view::npos;
    size_t valueAt = text.find(ValueToken);
    if (valueAt == npos) return false;
    bool stored = false;
    std::optional<std::string> pendingKey;
    for (;;) {
        const size_t quote = OpeningQuoteAfterColon(text, valueAt + ValueToken.size());
        if (quote == npos) break;
        size_t next = 0;
        std::string item = ReadLooseJsonString(text, quote + 1, next);
        if (!item.empty()) {
            if (item.front() == '@') {
                pendingKey = std::move(item);
            } else if (pendingKey) {
                Store(target, *pendingKey, item);
                pendingKey.reset();
                stored = true;
            }
        }
        valueAt = text.find(ValueToken, next);
        if (valueAt == npos) break;
    }
    return stored;
}

std::string ReadLooseJsonString(std::string_view text, size_t startIndex, size_t& nextIndex) {
    startIndex = std::min(startIndex, text.size());
    size_t lineEnd = text.find_first_of("\r\n", startIndex);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    for (size_t q = lineEnd; q > startIndex; --q) {
        if (text[q - 1] == '"' && !IsEscaped(text, q - 1)) {
            nextIndex = q;
            return UnescapeLooseJsonString(text.substr(startIndex, q - 1 - startIndex));
        }
    }
    nextIndex = lineEnd == text.size() ? text.size() : lineEnd + 1;
    return UnescapeLooseJsonString(text.substr(startIndex, lineEnd - startIndex));
}

bool IsEscaped(std::string_view text, size_t index) {
    size_t count = 0;
    while (index > 0 && text[index - 1] == '\\') {
        ++count;
        --index;
    }
    return count % 2 == 1;
}

namespace {

// Four characters after "\u" read as hexadecimal, blanks around them tolerated; -1 otherwise.
int ParseHex4(std::string_view digits) {
    size_t b = 0, e = digits.size();
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (b < e && blank(digits[b])) ++b;
    while (e > b && blank(digits[e - 1])) --e;
    if (b == e) return -1;
    int value = 0;
    for (size_t i = b; i < e; ++i) {
        const char c = digits[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return -1;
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
