#pragma once
// Parsers of the HTTP Content-Range header from the network. Internal to platform/assets (and its
// fuzz target and tests).

#include <cstdint>
#include <optional>
#include <string_view>

namespace Assets::detail {

// "bytes START-END/TOTAL" -> START and TOTAL (TOTAL 0 for "*"). False for anything else,
// including numbers that do not fit in 64 bits and END before START.
bool ParseContentRange(std::string_view text, uint64_t& start, uint64_t& total);

// The value of one raw header line when it is a Content-Range header (name in any case), without
// the spaces and tabs around it and the line break; nullopt for any other line. A view into `line`.
std::optional<std::string_view> ContentRangeHeaderValue(std::string_view line);

}  // namespace Assets::detail
