// The packaged file reader's path refusal. A file of its own so that parsers which only check
// names (the hot-update module list and its fuzz target) need no engine library.
#include "update/PackagedFileReader.h"

namespace Game::AOT {

bool PackagedFileReader::IsRefusedRelativePath(std::string_view relativePath) {
    if (relativePath.empty() || relativePath.find('\0') != std::string_view::npos) return true;
    if (relativePath.front() == '/' || relativePath.front() == '\\') return true;
    if (relativePath.size() >= 2 && relativePath[1] == ':') return true;  // a drive letter
    size_t start = 0;
    while (start <= relativePath.size()) {
        size_t end = relativePath.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = relativePath.size();
        if (relativePath.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace Game::AOT
