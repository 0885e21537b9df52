/*
 * Tests whether one path lies within another by their text alone, so symbolic links are not
 * resolved.
 */
#include "platform/assets/detail/FileIo.h"

#include <filesystem>

namespace Assets::detail {

namespace fs = std::filesystem;

bool IsInsideFolder(const std::string& inner, const std::string& outer) {
    auto a = fs::absolute(fs::path(inner)).lexically_normal();
    auto b = fs::absolute(fs::path(outer)).lexically_normal();
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi) {
        if (bi->empty()) continue;  // trailing separator
        // Whole components are compared, so /data/ab is not inside /data/a; an inner path that
        // ends first is a parent.
        if (ai == a.end() || *ai != *bi) return false;
        ++ai;
    }
    return true;
}

}  // namespace Assets::detail
