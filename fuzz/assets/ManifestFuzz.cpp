// Any bytes as a manifest: parse, and re-serialise what parses (it must parse again the same).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/assets/PackageManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        auto manifest = Assets::PackageManifest::Parse(bytes, "fuzz");
        auto again = Assets::PackageManifest::Parse(manifest.ToJson(), "fuzz");
        if (again.Entries() != manifest.Entries() || again.Version() != manifest.Version()) std::abort();
    } catch (const Assets::ManifestError&) {
    }
    return 0;
}
