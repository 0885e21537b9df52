// Any bytes as a trust root file, or as the lone public key of an older app: a root that reads has
// 1 to 16 distinct keys and writes back to the same root.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/assets/TrustError.h"
#include "platform/assets/TrustRoot.h"
#include "platform/assets/TrustedKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto root = Assets::TrustRoot::Parse(bytes, "fuzz");
        if (root.Keys().empty() || root.Keys().size() > Assets::TrustRoot::MaxKeys) std::abort();
        if (Assets::TrustRoot::Parse(root.ToJson(), "again").Keys() != root.Keys()) std::abort();
        if (Assets::TrustedKeys(root).Ids().size() != root.Keys().size()) std::abort();
    } catch (const Assets::TrustError&) {
    }
    try {
        if (Assets::TrustRoot::FromPublicPem(bytes, "fuzz").Keys().size() != 1) std::abort();
    } catch (const Assets::TrustError&) {
    }
    return 0;
}
