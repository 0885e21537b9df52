#pragma once
// Path checks of the package manager. Internal to platform/assets. Whole-file reads and atomic
// writes are Engine::Files (platform/engine/Files.h).

#include <string>

namespace Assets::detail {

// True when `inner` is `outer` or below it, comparing lexically normalised absolute paths.
bool IsInsideFolder(const std::string& inner, const std::string& outer);

}  // namespace Assets::detail
