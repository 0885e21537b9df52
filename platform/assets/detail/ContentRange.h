#pragma once
// Parsers of the HTTP headers a download looks at (Content-Range, Content-Length, Content-Type),
// from the network. Internal to platform/assets (and its fuzz target and tests).

#include <cstdint>
#include <optional>
#include <string_view>

namespace Assets::detail {

// "bytes START-END/TOTAL" -> START and TOTAL (TOTAL 0 for "*"). False for anything else,
// including numbers that do not fit in 64 bits and END before START.
bool ParseContentRange(std::string_view text, uint64_t& start, uint64_t& total);

// The value of one raw header line when it is the header `lowerName` (given in lower case with its
// colon, e.g. "content-type:"; matched in any case), without the spaces and tabs around it and the
// line break; nullopt for any other line. A view into `line`.
std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view lowerName);
inline std::optional<std::string_view> ContentRangeHeaderValue(std::string_view line) {
    return HeaderValue(line, "content-range:");
}

// A Content-Length value: decimal digits only, at most 2^62. False for anything else (a list of
// lengths, a sign, white space inside, an overflow).
bool ParseContentLength(std::string_view text, uint64_t& length);

}  // namespace Assets::detail
