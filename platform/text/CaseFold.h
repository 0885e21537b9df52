#pragma once
// Comparing texts "ordinally without regard to case": each character is replaced by its Unicode
// simple case folding (ICU's default folding, one character to one character), then the results
// are compared character by character. So "Ä" equals "ä", "ΣΊΣΥΦΟΣ" equals "σίσυφος" (final
// sigma too), "ПРИВЕТ" equals "привет" and the Kelvin sign equals "k"; "ß" does not equal "ss",
// which only full folding (one character to several) would give.
//
//     std::map<std::string, std::string, Text::IgnoreCaseLess> params;   // "Channel" == "CHANNEL"
//     Text::EqualsIgnoreCase("Äpfel", "äPFEL")                            // true
//
// The input is UTF-8. A byte that does not start a well-formed sequence stands for itself: it
// equals only the same byte and sorts after every character, so any bytes give a strict weak
// order (safe as a std::map key comparison) and two different broken texts never merge.
//
// Order: by folded code point, with the ASCII letters taken as capitals, so ASCII keys keep the
// order an upper-casing comparison gives ("a" < "z" < "_"). Culture plays no part (no Turkish
// dotless i rules).

#include <string_view>

namespace Text {

// Negative, zero or positive as `a` sorts before, with or after `b`.
int CompareIgnoreCase(std::string_view a, std::string_view b) noexcept;
bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept;

// The comparison as an ordering for ordered containers; transparent, so string_view finds work.
struct IgnoreCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return CompareIgnoreCase(a, b) < 0; }
};

}  // namespace Text
