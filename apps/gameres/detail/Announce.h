#pragma once
// The last step of every publishing command: sign a new version record for a version folder that
// is complete, check the result as a client with the app's trust would, and only then switch the
// folder to it. Internal to apps/gameres.

#include <cstdint>
#include <optional>
#include <string>

#include "apps/gameres/detail/CdnFolder.h"
#include "apps/gameres/detail/SigningKey.h"
#include "platform/assets/RotationChain.h"
#include "platform/assets/VersionRecord.h"

namespace GameRes::detail {

struct Announcement {
    std::string version;
    uint64_t sequence = 0;
    int64_t issued = 0;  // UTC seconds the expiry was reckoned from
    std::optional<int64_t> expires;
    const SigningKey* key = nullptr;
    // The app's trust file (a PEM public key or a trust root); empty: the signing key alone.
    std::string trustPath;
    // The rotations the record counts; a rotation command sets writeChain, so the new chain file
    // is written (after the checks, before the record).
    Assets::RotationChain chain;
    bool writeChain = false;
};

// Signs the record, checks the record and the whole version folder (signer trusted, not expired,
// the manifest the record names, every file) and throws std::runtime_error "refusing to publish:
// ..." with the first problem. Then writes, each atomically and flushed: the rotation file (when
// asked), the version record, the plain version file. A kill at any point leaves the folder's
// current version as it was or as announced. Returns the record written.
Assets::VersionRecord Announce(const CdnFolder& folder, const Announcement& announcement);

}  // namespace GameRes::detail
