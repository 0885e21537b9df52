#pragma once
// Parsing of "Hotfix/hotfix_list.txt": one module file name per line.

#include <string>
#include <string_view>
#include <vector>

namespace Game::AOT::detail {

// Decodes the bytes as UTF-8 (invalid bytes become U+FFFD; a leading byte-order mark is
// dropped), splits at every CR and LF, trims white space (the Unicode White_Space set of
// platform/text/WhiteSpace.h) around each piece and keeps the non-empty names in order. Accepts
// any bytes.
std::vector<std::string> ParseHotfixList(std::string_view bytes);

// True for a module name that must not become a path: absolute, or with a ".." segment.
bool IsRefusedModuleName(std::string_view name);

}  // namespace Game::AOT::detail
