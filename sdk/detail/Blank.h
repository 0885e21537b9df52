#pragma once
// Internal: "absent, empty or only white space" for the facades' argument checks. White space is
// the ASCII set plus the Unicode space characters (U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000, U+0085), read from UTF-8; any other byte counts as content.

#include <optional>
#include <string>
#include <string_view>

namespace SDKModule::detail {

bool IsBlank(std::string_view text);
inline bool IsBlank(const std::optional<std::string>& text) { return !text.has_value() || IsBlank(std::string_view(*text)); }

}  // namespace SDKModule::detail
