#pragma once
// Parser of an HTTP Content-Range value from the network. Internal to platform/assets (and its
// fuzz target).

#include <cstdint>
#include <string_view>

namespace Assets::detail {

// "bytes START-END/TOTAL" -> START and TOTAL (TOTAL 0 for "*"). False for anything else,
// including numbers that do not fit in 64 bits and END before START.
bool ParseContentRange(std::string_view text, uint64_t& start, uint64_t& total);

}  // namespace Assets::detail
