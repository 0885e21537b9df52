// Any bytes as a version record: a record that parses has every member within its limits, writes
// back to a record that reads the same, names a safe folder, and never verifies under a key that
// did not sign it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/assets/ManifestSignature.h"
#include "platform/assets/TrustError.h"
#include "platform/assets/VersionRecord.h"
#include "platform/engine/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto keys = Assets::ManifestSignature::GenerateKeyPair();
    static const Assets::TrustedKeys trusted(Assets::TrustRoot({Assets::ManifestSignature::PublicKeyFromPem(keys.publicPem)}));
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto record = Assets::VersionRecord::Parse(bytes, "fuzz");
        if (!Engine::Paths::IsSafeRelative(record.version) || record.sequence == 0 ||
            record.sequence > Assets::VersionRecord::MaxSequence || (record.expires && *record.expires <= record.issued))
            std::abort();
        const auto again = Assets::VersionRecord::Parse(record.ToJson(), "again");
        if (again.SigningText() != record.SigningText() || again.signature != record.signature) std::abort();
        try {
            record.Verify(trusted, "fuzz");
            std::abort();  // nothing the fuzzer writes is signed by this key
        } catch (const Assets::TrustError&) {
        }
        record.CheckNotExpired(0, "fuzz");
    } catch (const Assets::TrustError&) {
    }
    return 0;
}
