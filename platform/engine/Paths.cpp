/*
 * Decides from the text alone whether a relative path stays below its folder, and joins it to a
 * root if so. ResolveInside relies on IsSafeRelative for the whole decision; the file system is
 * not consulted.
 */
#include "platform/engine/Paths.h"

#include <string>

#include "platform/engine/Errors.h"

namespace Engine {

bool Paths::IsSafeRelative(std::string_view relative) {
    if (relative.empty() || relative.front() == '/') return false;
    if (relative.find('\\') != std::string_view::npos || relative.find('\0') != std::string_view::npos) return false;
    if (relative.size() >= 2 && relative[1] == ':') return false;  // a drive letter
    size_t start = 0;
    // The bound includes size() so that the empty piece after a trailing slash is visited too. For
    // "a/b/" the segments are "a", "b" and an empty one with end at 4, the size, so the path
    // passes; "a//b" has its empty segment at 2 and fails.
    while (start <= relative.size()) {
        auto end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        auto segment = relative.substr(start, end - start);
        if (segment == "." || segment == "..") return false;
        if (segment.empty() && end != relative.size()) return false;  // "a//b"
        start = end + 1;
    }
    return true;
}

std::filesystem::path Paths::ResolveInside(const std::filesystem::path& root, std::string_view relative) {
    if (!IsSafeRelative(relative))
        throw ArgumentError("The path '" + std::string(relative) + "' must be relative and stay inside its folder.",
                            "relative");
    return root / std::filesystem::path(std::string(relative));
}

}  // namespace Engine
