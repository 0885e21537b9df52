#pragma once
// Internal: small text helpers shared by the update folder's log lines and dialogs.

#include <cstdint>
#include <string>
#include <string_view>

namespace Game::AOT::detail {

// "True" or "False", the way flags are written in log lines.
inline const char* FlagText(bool value) { return value ? "True" : "False"; }

// `text` without trailing "/" characters.
std::string_view TrimTrailingSlashes(std::string_view text);
// `text` without surrounding white space (ASCII blanks, no-break and ideographic spaces).
std::string_view TrimBlanks(std::string_view text);

// The byte-count text of the dialogs and download progress: one decimal and " MB" from
// 1,048,576 bytes, the integer and " B" below 1024 (negative counts included), else whole " KB".
// Single-precision arithmetic, halves away from zero.
std::string FormatBytes(int64_t bytes);

// A value written to the nearest whole number, halves away from zero.
std::string RoundHalfAway(float value);

}  // namespace Game::AOT::detail
