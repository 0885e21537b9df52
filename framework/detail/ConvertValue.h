#pragma once
// The table rules for turning one JSON token into a field value (ConvertValue), by field type:
// null gives the zero value (empty text, empty array); text is localised when it begins with "@";
// numbers and booleans convert through Text::JsonConvert; an enumeration takes the number as its
// value; an array converts element by element, and an empty array or a non-array gives none
// (an empty vector). Other types need a JsonValueConverter<T> specialisation.

#include <simdjson.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/text/JsonConvert.h"

namespace Core {

class RowType;

// Customisation point for field types beyond the built-in ones: provide
// `static T Convert(simdjson::dom::element token)`.
template <typename T>
struct JsonValueConverter;

namespace detail {

// LangValue: "@" texts of a row field become their localised text.
std::string LangValue(const RowType* configType, std::string_view fieldName, std::string_view value);
// As `out = LangValue(...)`, reusing the storage of `out` for a text that is not localised.
void AssignLangValue(std::string& out, const RowType* configType, std::string_view fieldName, std::string_view value);

template <typename T>
struct IsVector : std::false_type {};
template <typename E>
struct IsVector<std::vector<E>> : std::true_type {};

template <typename T>
T ConvertValue(simdjson::dom::element token, std::string_view fieldName, const RowType* configType) {
    if (token.is_null()) return T{};
    if constexpr (std::is_same_v<T, std::string>) {
        std::string_view text;
        if (!token.get_string().get(text)) return LangValue(configType, fieldName, text);
        return LangValue(configType, fieldName, Text::JsonConvert::ToText(token));
    } else if constexpr (std::is_same_v<T, int32_t>) {
        // The common case inline; every other token takes the general rules.
        int64_t value = 0;
        if (token.type() == simdjson::dom::element_type::INT64 && !token.get_int64().get(value) &&
            value >= INT32_MIN && value <= INT32_MAX)
            return static_cast<int32_t>(value);
        return Text::JsonConvert::ToInt32(token);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return Text::JsonConvert::ToInt64(token);
    } else if constexpr (std::is_same_v<T, float>) {
        return Text::JsonConvert::ToFloat(token);
    } else if constexpr (std::is_same_v<T, double>) {
        return Text::JsonConvert::ToDouble(token);
    } else if constexpr (std::is_same_v<T, bool>) {
        return Text::JsonConvert::ToBool(token);
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(Text::JsonConvert::ToInt32(token));
    } else if constexpr (IsVector<T>::value) {
        simdjson::dom::array array;
        if (token.get_array().get(array) || array.size() == 0) return T{};
        T out;
        out.reserve(array.size());
        for (auto element : array)
            out.push_back(ConvertValue<typename T::value_type>(element, fieldName, configType));
        return out;
    } else {
        return JsonValueConverter<T>::Convert(token);
    }
}

// `out = ConvertValue<T>(token, fieldName, configType)`; a text is written into `out` directly.
template <typename T>
void AssignValue(T& out, simdjson::dom::element token, std::string_view fieldName, const RowType* configType) {
    if constexpr (std::is_same_v<T, std::string>) {
        std::string_view text;
        if (!token.get_string().get(text)) {
            AssignLangValue(out, configType, fieldName, text);
            return;
        }
    }
    out = ConvertValue<T>(token, fieldName, configType);
}

}  // namespace detail
}  // namespace Core
