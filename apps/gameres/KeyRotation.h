#pragma once
// KeyRotation: replaces the key that signs a CDN folder (`gameres rotate --from OLD.key --to
// NEW.key`). A rotation step naming the new key is signed by the old one and appended to the
// folder's rotation file, the old key is retired, and the current version is re-announced under a
// new record signed by the new key, so every client that boots next follows the step. Clients keep
// what they followed: from then on a record or manifest signed by the old key is refused, even if a
// CDN later serves the old rotation file.
//
//   auto result = GameRes::KeyRotation::Rotate({.cdnDir = "cdn", .fromKeyPath = "old/gameres.key",
//                                               .toKeyPath = "new/gameres.key"});
//
// Refused with nothing changed: an old key that is not the folder's current signing key, a new key
// that signed the folder before (a retired key never comes back), a full rotation file
// (Assets::RotationChain::MaxSteps steps), and a re-announced version that does not verify under
// the app's trust when one is given. Errors are std::runtime_error naming the problem. Only apps
// whose trust root reaches the old key follow the step: see docs/keys.md before rotating.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/assets/VersionRecord.h"

namespace GameRes {

struct RotateOptions {
    std::string cdnDir;
    std::string fromKeyPath;  // the current private key
    std::string toKeyPath;    // the new private key
    std::string packageName = "GameRes";
    std::string expires;      // for the re-announced record, as in RecordOptions
    bool noExpiry = false;
    std::string trustPath;    // the app's trust to check with; empty: the new key alone
};

struct RotateResult {
    std::string fromId;
    std::string toId;
    size_t rotations = 0;                       // steps in the rotation file now
    std::optional<Assets::VersionRecord> record;  // none for a folder without a current version
};

class KeyRotation final {
public:
    static RotateResult Rotate(const RotateOptions& options);
};

}  // namespace GameRes
