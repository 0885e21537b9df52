#pragma once
// The readers behind Lang: every accepted language file shape, the loose readers for broken JSON,
// and the escape and mojibake helpers. Internal to the framework; tests include it to pin the
// individual steps. Every function takes any bytes and returns; none of them throws for content.
//
// One file per reader, over a shared core:
//   LangReaders.cpp        LoadTextInto: picks the reader for a text's shape
//   LangLineListReader.cpp the line list (key line, value line, ...)
//   LangJsonReader.cpp     JSON objects: string list, entry list, value object, flat object
//   LangLooseReader.cpp    broken JSON: "key"/"value" pairs and "value" items found by searching
//   LangReaderCore.cpp     what every reader stores through: escapes, StoreNormalized
//   LangScoringCopy.cpp    the copy into the table with the mojibake scan (LangScoringCopy.h)

#include <simdjson.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "framework/detail/LangScoringCopy.h"
#include "framework/detail/LangTable.h"

namespace Core::detail {

// Adds the pairs of a language text of any shape to `target` (later keys replace earlier ones).
// `padded`: the text is followed by at least simdjson::SIMDJSON_PADDING readable bytes.
void LoadTextInto(LangTable& target, std::string_view text, bool padded = false);

// Lines alternate key, value; keys are trimmed of white space, values are not; a key line of
// white space skips its value line; a last key line without a value line is ignored.
void LoadLineListInto(LangTable& target, std::string_view text);

// A parsed top-level object: "strings" array, else "entries" array, else "values" object, else
// the object's own properties.
void LoadJsonObjectInto(LangTable& target, simdjson::dom::object root);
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
// Stores NormalizeLanguageValue(value) under `key`, hashing the key once.
void StoreNormalized(LangTable& target, std::string_view key, std::string_view value);

}  // namespace Core::detail
