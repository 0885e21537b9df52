#pragma once
// One argument of a composite format (CompositeFormat, Lang::Get): a text, a character, a flag,
// an integer of any width or a floating-point number, held by value.
//
//   const Text::FormatArg args[] = {12, "第", 0.5};
//   args[0].Format("D3");   // "012"
//   args[2].Format("P0");   // "50 %"
//
// Numbers follow their format string (NumberFormat); texts and flags ("True", "False") ignore it,
// as they do on the platform. Any other type is refused at compile time: turn it into one of these
// first (a Fix64 through AsFloat or its ToString(format)).

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Text {

// The types a FormatArg takes.
template <class T>
concept FormatArgument = std::convertible_to<const T&, std::string_view> || std::is_arithmetic_v<T>;

class FormatArg final {
public:
    FormatArg(const char* text) : value_(std::string(text != nullptr ? text : "")) {}
    FormatArg(std::string_view text) : value_(std::string(text)) {}
    FormatArg(const std::string& text) : value_(text) {}
    FormatArg(char c) : value_(std::string(1, c)) {}
    FormatArg(bool flag) : value_(flag) {}
    FormatArg(double value) : value_(value) {}
    FormatArg(float value) : value_(value) {}
    FormatArg(long double value) : value_(static_cast<double>(value)) {}
    // Integers keep their width, which decides the hexadecimal digits of negative values.
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    FormatArg(T value) : value_(static_cast<FixedWidth<T>>(value)) {}
    template <class T>
        requires(!FormatArgument<T>)
    FormatArg(const T&) {
        static_assert(sizeof(T) == 0,
                      "A format argument is a text, a bool, an integer or a floating-point number: convert the "
                      "value first (a Fix64 through AsFloat or ToString(format)).");
    }

    // The argument's text for a format item's format string ("" when the item has none).
    // Throws FormatError when a number does not take the format (see NumberFormat).
    std::string Format(std::string_view formatString) const;

private:
    template <class T>
    using FixedWidth = std::conditional_t<
        std::is_signed_v<T>,
        std::conditional_t<sizeof(T) == 1, std::int8_t,
                           std::conditional_t<sizeof(T) == 2, std::int16_t,
                                              std::conditional_t<sizeof(T) == 4, std::int32_t, std::int64_t>>>,
        std::conditional_t<sizeof(T) == 1, std::uint8_t,
                           std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                              std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>>;
    static_assert(sizeof(long long) == 8, "Integers wider than 64 bits are not format arguments.");

    std::variant<std::string, bool, std::int8_t, std::int16_t, std::int32_t, std::int64_t, std::uint8_t,
                 std::uint16_t, std::uint32_t, std::uint64_t, float, double>
        value_;
};

}  // namespace Text
