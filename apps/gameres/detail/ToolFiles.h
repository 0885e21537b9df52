#pragma once
// The resource tool's file policy: reads name the file that failed, and every file the tool writes
// (keys, manifests, signatures, version files, asset copies) is replaced atomically and flushed,
// so a CDN folder never holds a torn file, even after a power cut. Internal to apps/gameres; the
// work is Engine::Files and SHA-256 is Assets::Sha256.

#include <string>
#include <string_view>

namespace GameRes::detail {

// The whole file; throws std::runtime_error naming the path when it is absent or unreadable.
std::string ReadFile(const std::string& path);
// Engine::Files::WriteAtomic, flushed; a new file gets `mode` (less the umask). Throws
// Engine::FileError (a std::runtime_error) naming the path.
void WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned mode = 0644);

}  // namespace GameRes::detail
