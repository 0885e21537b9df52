#pragma once
// Internal: CDN roots are written with or without a trailing "/"; addresses are formed from the
// root without it.

#include <string_view>

namespace Game::AOT::detail {

// `text` without trailing "/" characters.
constexpr std::string_view TrimTrailingSlashes(std::string_view text) {
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    return text;
}

}  // namespace Game::AOT::detail
