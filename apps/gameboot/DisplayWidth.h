#pragma once
// Terminal display width of UTF-8 text: East Asian wide and full-width characters take two
// columns, combining marks none, everything else one. The boot screen lines up Chinese text with
// it (columns, not bytes).
//
// Every function that returns text returns valid UTF-8: an invalid byte of the input counts as
// one column and comes out as U+FFFD, and a cut never falls inside a character. So a log line
// cut to the screen width can go to a terminal as it is.

#include <functional>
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
// Lines of at most `width` units: the text's own line breaks, then wrapping before the character
// that would pass the width (a character wider than the whole line gets a line of its own).
// `widthOf` measures one code point: columns by default, pixels for a window.
std::vector<std::string> WrapToWidth(std::string_view text, int width,
                                     const std::function<int(char32_t)>& widthOf = CodePointWidth);
// The longest start of `text` that, followed by "…", fits in `width` units, with the "…": the
// mark of a line after which text was left out. Empty when `width` cannot hold the "…" itself.
std::string CutWithEllipsis(std::string_view text, int width,
                            const std::function<int(char32_t)>& widthOf = CodePointWidth);

}  // namespace GameBoot
