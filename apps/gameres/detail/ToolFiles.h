#pragma once
// The resource tool's file policy: reads name the file that failed, and every file the tool writes
// (keys, manifests, signatures, version files, asset copies) is replaced atomically and flushed,
// so a CDN folder never holds a torn file, even after a power cut. Internal to apps/gameres; the
// work is Engine::Files and SHA-256 is Assets::Sha256.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace GameRes::detail {

// The whole file; throws std::runtime_error naming the path when it is absent, unreadable or
// larger than `maxBytes`.
std::string ReadFile(const std::string& path, uint64_t maxBytes = UINT64_MAX);
// The same, nullopt when the file does not exist.
std::optional<std::string> ReadIfExists(const std::string& path, uint64_t maxBytes = UINT64_MAX);
// Engine::Files::WriteAtomic, flushed; a new file gets `mode` (less the umask). Throws
// Engine::FileError (a std::runtime_error) naming the path.
void WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned mode = 0644);
// Engine::Files::CreateAtomic, flushed: a new file, never one that replaces what has that name
// (FileError "already exists").
void CreateFileAtomic(const std::string& path, std::string_view bytes, unsigned mode = 0644);

}  // namespace GameRes::detail
