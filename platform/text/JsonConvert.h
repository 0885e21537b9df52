#pragma once
// Conversions of JSON tokens to the types loaders store, in one place so every loader agrees.
//
//   int level = Text::JsonConvert::ToInt32(row["level"]);     // 3, 3.0, "3" and true all convert
//   std::string text = Text::JsonConvert::ToText(token);      // a string's own characters
//
// Rules: numbers convert between kinds, fractions round half to even when an integer is asked;
// a numeric string converts to a number (surrounding blanks allowed); booleans give 1 or 0; a
// number gives true when non-zero; "true"/"false" (any case) convert to booleans; null gives the
// zero value. Anything else (an object, an array, text that is no number, a value out of range)
// throws JsonError naming the target type.

#include <simdjson.h>

#include <cstdint>
#include <string>

namespace Text {

class JsonConvert final {
public:
    JsonConvert() = delete;

    // A string's own characters; the JSON form of any other token (numbers in their shortest
    // round-trip form, "true"/"false", the empty text for null, minified containers).
    static std::string ToText(simdjson::dom::element token);
    static int32_t ToInt32(simdjson::dom::element token);
    static int64_t ToInt64(simdjson::dom::element token);
    static uint64_t ToUInt64(simdjson::dom::element token);
    static float ToFloat(simdjson::dom::element token);
    static double ToDouble(simdjson::dom::element token);
    static bool ToBool(simdjson::dom::element token);
};

}  // namespace Text
