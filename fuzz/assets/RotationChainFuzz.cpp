// Any bytes as a rotation file: a chain that parses is a line of distinct keys, writes back to the
// same chain, and following it from a root either refuses a forged step or trusts keys of the line.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/assets/ManifestSignature.h"
#include "platform/assets/RotationChain.h"
#include "platform/assets/TrustError.h"
#include "platform/assets/TrustedKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto keys = Assets::ManifestSignature::GenerateKeyPair();
    static const Assets::TrustRoot root({Assets::ManifestSignature::PublicKeyFromPem(keys.publicPem)});
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto chain = Assets::RotationChain::Parse(bytes, "fuzz");
        if (chain.Size() > Assets::RotationChain::MaxSteps) std::abort();
        const auto again = Assets::RotationChain::Parse(chain.ToJson(), "again");
        if (!(again.Steps() == chain.Steps()) || !again.Extends(chain) || !chain.Extends(chain.Prefix(1))) std::abort();
        const auto trusted = Assets::TrustedKeys::Follow(root, chain, "fuzz");
        // The root's key signed none of the fuzzer's steps: they are passed over, and it stays trusted.
        if (trusted.Ids().size() != 1) std::abort();
    } catch (const Assets::TrustError&) {
    }
    return 0;
}
