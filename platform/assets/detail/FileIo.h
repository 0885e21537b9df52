#pragma once
// Small file helpers with errors that name the path. Internal to platform/assets.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Assets::detail {

// Whole file; nullopt when it does not exist; throws std::runtime_error naming the path on any
// other failure or when it is larger than `maxBytes`.
std::optional<std::string> ReadFileIfExists(const std::string& path, uint64_t maxBytes = UINT64_MAX);
// Writes `bytes` to "<path>.tmp.<pid>.<n>", flushes it to storage and renames it over `path`, so a
// reader sees the old file or the new one, never a torn one. Creates parent folders. Throws
// std::runtime_error naming the path.
void WriteFileAtomic(const std::string& path, std::string_view bytes);
// Size of a regular file, or nullopt when absent (or not a regular file).
std::optional<uint64_t> FileSize(const std::string& path);
// True when `inner` is `outer` or below it, comparing lexically normalised absolute paths.
bool IsInsideFolder(const std::string& inner, const std::string& outer);

}  // namespace Assets::detail
