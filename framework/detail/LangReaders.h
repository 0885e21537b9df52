#pragma once
// The readers behind Lang: every accepted language file shape, the loose readers for broken JSON,
// and the escape and mojibake helpers. Internal to the framework; tests include it to pin the
// individual steps. Every function takes any bytes and returns; none of them throws for content.

#include <simdjson.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "framework/detail/LangTable.h"

namespace Core::detail {

// Adds the pairs of a language text of any shape to `target` (later keys replace earlier ones).
// `padded`: the text is followed by at least simdjson::SIMDJSON_PADDING readable bytes.
void LoadTextInto(LangTable& target, std::string_view text, bool padded = false);
void LoadStringListInto(LangTable& target, simdjson::dom::array strings);
void LoadEntryListInto(LangTable& target, simdjson::dom::array entries);
void LoadObjectInto(LangTable& target, simdjson::dom::object values);
// "key"/"value" pairs found by searching the raw text; true when something was stored.
bool TryLoadLooseEntryListInto(LangTable& target, std::string_view text);
// "value" items found by searching, keys ("@...") and texts alternating; true when stored.
bool TryLoadLooseStringListInto(LangTable& target, std::string_view text);
// A string value that may hold unescaped quotes, up to the last unescaped quote of its line.
// Indices are byte offsets into `text`.
std::string ReadLooseJsonString(std::string_view text, size_t startIndex, size_t& nextIndex);
// Whether text[index] is preceded by an odd number of backslashes.
bool IsEscaped(std::string_view text, size_t index);
std::string UnescapeLooseJsonString(std::string_view value);
int MojibakeScore(std::string_view text);
// Stores NormalizeLanguageValue(value) under `key`.
void StoreNormalized(LangTable& target, std::string_view key, std::string_view value);

}  // namespace Core::detail
