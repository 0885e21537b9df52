// The loose readers: language texts that a strict JSON reader rejects, read by searching for
// "key"/"value" pairs or "value" items and reading each string up to the end of its line.
#include <algorithm>
#include <optional>
#include <string>

#include "framework/detail/LangReaders.h"

namespace Core::detail {
namespace {

constexpr auto npos = std::string_view::npos;
constexpr std::string_view KeyToken = "\"key\"";
constexpr std::string_view ValueToken = "\"value\"";

// Position of ":" then of the opening quote after it, searching from `from`; npos if missing.
size_t OpeningQuoteAfterColon(std::string_view text, size_t from) {
    const size_t colon = text.find(':', from);
    if (colon == npos) return colon;
    return text.find('"', colon + 1);
}

}  // namespace

bool TryLoadLooseEntryListInto(LangTable& target, std::string_view text) {
    size_t keyAt = text.find(KeyToken);
    if (keyAt == npos) return false;
    // Stays false when keys were found but no pair was stored, so that LoadAnyShapeInto goes on to
    // the string list reader.
    bool stored = false;
    for (;;) {
        const size_t keyQuote = OpeningQuoteAfterColon(text, keyAt + KeyToken.size());
        if (keyQuote == npos) break;
        size_t p = 0;
        const std::string key = ReadLooseJsonString(text, keyQuote + 1, p);
        const size_t valueAt = text.find(ValueToken, p);
        const size_t nextKey = text.find(KeyToken, p);
        // With the lines "key": "a", then "key": "b", then "value": "x", the second key comes
        // before the value, so "a" is skipped and x goes to "b".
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
        StoreNormalized(target, key, value);
        stored = true;
        // The search resumes after the value's closing quote, so a "key" inside the value text is
        // not taken for the next entry.
        keyAt = text.find(KeyToken, next);
        if (keyAt == npos) break;
    }
    return stored;
}

bool TryLoadLooseStringListInto(LangTable& target, std::string_view text) {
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
                // A second "@" item replaces a key still waiting: "@a", "@b", "x" stores x under
                // "@b". Empty items leave the waiting key alone, and a text with no waiting key is
                // dropped.
                pendingKey = std::move(item);
            } else if (pendingKey) {
                StoreNormalized(target, *pendingKey, item);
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
    // Keeps substr from throwing when the start lies beyond the end of the text.
    startIndex = std::min(startIndex, text.size());
    size_t lineEnd = text.find_first_of("\r\n", startIndex);
    if (lineEnd == npos) lineEnd = text.size();
    // Scans back from the line end, so inner quotes stay in the text: from the s of say "hi" now",
    // the quote before the comma closes the string and the result is say "hi" now. A string
    // therefore has to be the last one on its line.
    for (size_t q = lineEnd; q > startIndex; --q) {
        if (text[q - 1] == '"' && !IsEscaped(text, q - 1)) {
            nextIndex = q;
            return UnescapeLooseJsonString(text.substr(startIndex, q - 1 - startIndex));
        }
    }
    // Without a closing quote the rest of the line is the string, and reading goes on past the
    // line break.
    nextIndex = lineEnd == text.size() ? text.size() : lineEnd + 1;
    return UnescapeLooseJsonString(text.substr(startIndex, lineEnd - startIndex));
}

bool IsEscaped(std::string_view text, size_t index) {
    size_t count = 0;
    while (index > 0 && text[index - 1] == '\\') {
        ++count;
        --index;
    }
    // Backslashes pair up: one before a quote escapes it, while two are an escaped backslash and
    // leave the quote as a real end.
    return count % 2 == 1;
}

}  // namespace Core::detail
