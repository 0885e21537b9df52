#include "platform/text/JsonConvert.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/text/JsonError.h"

namespace Text {
namespace {

using simdjson::dom::element_type;

[[noreturn]] void Fail(simdjson::dom::element token, const char* target) {
    std::string shown = JsonConvert::ToText(token);
    if (shown.size() > 64) shown = shown.substr(0, 64) + "...";
    throw JsonError("Could not convert JSON value '" + shown + "' to " + target + ".");
}

// Numbers and booleans written as JSON strings are read the way the reader always parsed them:
// blanks around them are tolerated, but only the number parser's own set (space, tab, carriage
// return, line feed), not the Unicode White_Space of Text::TrimWhiteSpace. " 12\u3000" is no
// number; widening the set would turn table cells that fail today into values.
std::string_view TrimNumberBlanks(std::string_view s) {
    constexpr std::string_view blanks = " \t\r\n";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// A number written as a JSON string: blanks around it dropped, one leading sign allowed, and every
// other character part of the number; nothing for any other text.
template <typename Number>
std::optional<Number> ParseNumberText(std::string_view text) {
    const std::string_view s = TrimNumberBlanks(text);
    if (s.empty()) return std::nullopt;
    Number v{};
    const char* begin = s.data();
    if (s.front() == '+') {
        // The number after a "+" carries no sign of its own ("+-5" is no number).
        if (s.size() > 1 && s[1] == '-') return std::nullopt;
        ++begin;
    }
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), v);
    if (ec == std::errc() && end == s.data() + s.size()) return v;
    return std::nullopt;
}

// Integers by value, as a 128-bit range check would; fractions round half to even.
template <typename Int>
Int ToInteger(simdjson::dom::element token, const char* target) {
    using Limits = std::numeric_limits<Int>;
    switch (token.type()) {
        case element_type::INT64: {
            const int64_t v = token.get_int64().value_unsafe();
            if constexpr (std::is_signed_v<Int>) {
                if (v >= static_cast<int64_t>(Limits::min()) && v <= static_cast<int64_t>(Limits::max()))
                    return static_cast<Int>(v);
            } else {
                if (v >= 0) return static_cast<Int>(v);
            }
            break;
        }
        case element_type::UINT64: {
            const uint64_t v = token.get_uint64().value_unsafe();
            if (v <= static_cast<uint64_t>(Limits::max())) return static_cast<Int>(v);
            break;
        }
        case element_type::DOUBLE: {
            const double r = std::nearbyint(token.get_double().value_unsafe());
            // The upper bound is exclusive: max()+1 is a power of two, exact as a double.
            if (r >= static_cast<double>(Limits::min()) && r < static_cast<double>(Limits::max()) + 1.0)
                return static_cast<Int>(r);
            break;
        }
        case element_type::BOOL: return token.get_bool().value_unsafe() ? 1 : 0;
        case element_type::NULL_VALUE: return 0;
        case element_type::STRING:
            if (const auto v = ParseNumberText<Int>(token.get_string().value_unsafe())) return *v;
            break;
        default: break;
    }
    Fail(token, target);
}

double ToFloating(simdjson::dom::element token, const char* target) {
    switch (token.type()) {
        case element_type::INT64: return static_cast<double>(token.get_int64().value_unsafe());
        case element_type::UINT64: return static_cast<double>(token.get_uint64().value_unsafe());
        case element_type::DOUBLE: return token.get_double().value_unsafe();
        case element_type::BOOL: return token.get_bool().value_unsafe() ? 1.0 : 0.0;
        case element_type::NULL_VALUE: return 0.0;
        case element_type::STRING:
            if (const auto v = ParseNumberText<double>(token.get_string().value_unsafe())) return *v;
            break;
        default: break;
    }
    Fail(token, target);
}

}  // namespace

std::string JsonConvert::ToText(simdjson::dom::element token) {
    switch (token.type()) {
        case element_type::STRING: return std::string(token.get_string().value_unsafe());
        case element_type::INT64: return std::to_string(token.get_int64().value_unsafe());
        case element_type::UINT64: return std::to_string(token.get_uint64().value_unsafe());
        case element_type::DOUBLE: return fmt::format("{}", token.get_double().value_unsafe());
        case element_type::BOOL: return token.get_bool().value_unsafe() ? "true" : "false";
        case element_type::NULL_VALUE: return {};
        default: return simdjson::minify(token);
    }
}

int32_t JsonConvert::ToInt32(simdjson::dom::element token) { return ToInteger<int32_t>(token, "Int32"); }
int64_t JsonConvert::ToInt64(simdjson::dom::element token) { return ToInteger<int64_t>(token, "Int64"); }
uint64_t JsonConvert::ToUInt64(simdjson::dom::element token) { return ToInteger<uint64_t>(token, "UInt64"); }

float JsonConvert::ToFloat(simdjson::dom::element token) {
    return static_cast<float>(ToFloating(token, "Single"));
}

double JsonConvert::ToDouble(simdjson::dom::element token) { return ToFloating(token, "Double"); }

bool JsonConvert::ToBool(simdjson::dom::element token) {
    switch (token.type()) {
        case element_type::BOOL: return token.get_bool().value_unsafe();
        case element_type::INT64: return token.get_int64().value_unsafe() != 0;
        case element_type::UINT64: return token.get_uint64().value_unsafe() != 0;
        case element_type::DOUBLE: return token.get_double().value_unsafe() != 0.0;
        case element_type::NULL_VALUE: return false;
        case element_type::STRING: {
            const std::string_view s = TrimNumberBlanks(token.get_string().value_unsafe());
            auto equalsIgnoreCase = [&](std::string_view word) {
                if (s.size() != word.size()) return false;
                for (size_t i = 0; i < s.size(); ++i)
                    if (std::tolower(static_cast<unsigned char>(s[i])) != word[i]) return false;
                return true;
            };
            if (equalsIgnoreCase("true")) return true;
            if (equalsIgnoreCase("false")) return false;
            break;
        }
        default: break;
    }
    Fail(token, "Boolean");
}

}  // namespace Text
