#include "apps/gameres/detail/ToolFiles.h"

#include "platform/engine/Files.h"

namespace GameRes::detail {

std::string ReadFile(const std::string& path) {
    auto bytes = Engine::Files::ReadIfExists(path);
    if (!bytes) throw Engine::FileError(path, "cannot open: no such file");
    return std::move(*bytes);
}

void WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned mode) {
    Engine::Files::WriteAtomic(path, bytes, Engine::FileDurability::Flushed, mode);
}

}  // namespace GameRes::detail
