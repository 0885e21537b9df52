/*
 * Passes the tool's reads and writes to Engine::Files, with the flushed durability fixed for
 * writes so that a caller cannot pick a weaker one.
 */
#include "apps/gameres/detail/ToolFiles.h"

#include "platform/engine/Files.h"

namespace GameRes::detail {

std::optional<std::string> ReadIfExists(const std::string& path, uint64_t maxBytes) {
    return Engine::Files::ReadIfExists(path, maxBytes);
}

std::string ReadFile(const std::string& path, uint64_t maxBytes) {
    auto bytes = Engine::Files::ReadIfExists(path, maxBytes);
    // Absence is the one outcome ReadIfExists hands back as an empty optional, so it is turned
    // into an exception here.
    if (!bytes) throw Engine::FileError(path, "cannot open: no such file");
    return std::move(*bytes);
}

void WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned mode) {
    Engine::Files::WriteAtomic(path, bytes, Engine::FileDurability::Flushed, mode);
}

void CreateFileAtomic(const std::string& path, std::string_view bytes, unsigned mode) {
    Engine::Files::CreateAtomic(path, bytes, Engine::FileDurability::Flushed, mode);
}

}  // namespace GameRes::detail
