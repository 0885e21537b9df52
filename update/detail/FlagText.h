#pragma once
// Internal: flags in the update folder's log lines.

namespace Game::AOT::detail {

// "True" or "False", the way flags are written in log lines.
inline const char* FlagText(bool value) { return value ? "True" : "False"; }

}  // namespace Game::AOT::detail
