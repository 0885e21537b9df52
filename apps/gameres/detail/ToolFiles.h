#pragma once
// File helpers of the resource package tool: whole-file reads, atomic writes, SHA-256.
// Internal to apps/gameres.

#include <string>
#include <string_view>

namespace GameRes::detail {

// Throws std::runtime_error naming the path.
std::string ReadFile(const std::string& path);
// Temporary file, flush, rename: readers see the old or the new file, never a torn one.
void WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned mode = 0644);
std::string Sha256Hex(std::string_view bytes);

}  // namespace GameRes::detail
