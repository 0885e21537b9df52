// Any bytes as a version file: a version that parses must be a safe folder name.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/assets/VersionFile.h"
#include "platform/engine/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        auto version = Assets::VersionFile::Parse(bytes, "fuzz");
        if (!Engine::Paths::IsSafeRelative(version) || version.find('/') != std::string::npos) std::abort();
    } catch (const Assets::VersionFileError&) {
    }
    return 0;
}
