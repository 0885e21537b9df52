#pragma once
// Checks for paths that come from outside (launch files, manifests, module lists, the network):
// they must stay inside the folder they are meant for.

#include <filesystem>
#include <string_view>

namespace Engine {

class Paths final {
public:
    // A non-empty relative path with "/" separators that has no absolute root, no drive or
    // backslash, no NUL, and no "." or ".." segment.
    static bool IsSafeRelative(std::string_view relative);
    // root / relative; throws ArgumentError naming the path when it is not IsSafeRelative.
    static std::filesystem::path ResolveInside(const std::filesystem::path& root, std::string_view relative);
};

}  // namespace Engine
