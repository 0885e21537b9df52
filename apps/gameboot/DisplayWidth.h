#pragma once
// Terminal display width of UTF-8 text: East Asian wide and full-width characters take two
// columns, combining marks none, everything else one. The boot screen lines up Chinese text with
// it (columns, not bytes).

#include <string>
#include <string_view>
#include <vector>

namespace GameBoot {

// Columns of one code point.
int CodePointWidth(char32_t c);
// Columns of UTF-8 text (invalid bytes count as one column each).
int DisplayWidth(std::string_view text);
// The text cut to at most `width` columns (never splitting a character), padded with spaces to
// exactly `width`.
std::string FitToWidth(std::string_view text, int width);
// Lines of at most `width` columns: the text's own line breaks, then wrapping by columns.
std::vector<std::string> WrapToWidth(std::string_view text, int width);

}  // namespace GameBoot
