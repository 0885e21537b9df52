#pragma once
// The packaged file reader's path refusal.

#include <string_view>

namespace Game::AOT::detail {

// True for a relative path the reader must not serve: empty, absolute (also with a backslash or
// a drive letter), with a NUL, or with a ".." segment (either separator). Such a path could leave
// the packaged files folder.
bool IsRefusedRelativePath(std::string_view relativePath);

}  // namespace Game::AOT::detail
