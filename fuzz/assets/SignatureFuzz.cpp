// Any bytes as a signature file or a public key: verification answers false, never crashes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/assets/ManifestSignature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto keys = Assets::ManifestSignature::GenerateKeyPair();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string reason;
    if (Assets::ManifestSignature::Verify("message", bytes, keys.publicPem, &reason)) std::abort();
    Assets::ManifestSignature::Verify("message", std::string(128, '0'), bytes, &reason);
    return 0;
}
