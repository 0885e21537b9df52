// Any bytes as a typed asset file (references resolve to nothing).
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/assets/detail/AssetParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        Assets::detail::ParseTypedAsset("Assets/GameRes/fuzz.asset", bytes,
                                        [](const std::string&, Assets::AssetKind) { return nullptr; });
    } catch (const std::runtime_error&) {
    }
    return 0;
}
