#pragma once
// The host-mode version request and what it leaves for the manifest load: the signed version
// record is fetched, checked against the app's trust root (following the key rotations), its
// expiry and the sequences accepted before; the manifest load of that version then checks the
// manifest against the record and, once the manifest verified, records the sequence as accepted.
// Background threads; internal to platform/assets.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets/FreshnessState.h"
#include "platform/assets/TrustedKeys.h"
#include "platform/assets/VersionRecord.h"
#include "platform/assets/detail/Http.h"
#include "platform/assets/detail/PackageState.h"

namespace Assets::detail {

// A version record that verified, with the rotations it was checked with and the keys they left
// trusted. Immutable; shared between the request, the package and the manifest load.
struct VerifiedRecord {
    VersionRecord record;
    RotationChain chain;
    std::shared_ptr<const TrustedKeys> keys;
    std::string source;  // the address the record came from
};

struct VersionRequest {
    std::string name;
    std::shared_ptr<const BuiltinPackage> builtin;
    std::vector<std::string> recordUrls;
    std::vector<std::string> rotationUrls;
    std::string freshnessPath;
    double timeoutSeconds = 0;  // 0: none; both downloads together
    TransferSettings transfer;
};

// The verified record; throws std::runtime_error (TrustError for a refused record) naming the file
// or address. Writes nothing.
std::shared_ptr<const VerifiedRecord> RequestVersion(const VersionRequest& request);

// What the device accepted before, where it still applies, and the keys trusted with it.
struct AcceptedTrust {
    std::optional<FreshnessState> state;  // none yet, or one made under another trust root
    std::shared_ptr<const TrustedKeys> keys;
};
// Throws TrustError naming the state file when it cannot be read or its rotations do not verify.
AcceptedTrust LoadAccepted(const TrustRoot& root, const std::string& freshnessPath, const std::string& name);

// Records `verified` as the newest accepted record, unless the file already holds a higher
// sequence (a concurrent load). Atomic and flushed; throws naming the file.
void RecordAccepted(const std::string& freshnessPath, const VerifiedRecord& verified);

}  // namespace Assets::detail
