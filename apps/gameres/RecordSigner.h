#pragma once
// RecordSigner: signs a new version record for a version that is already on the CDN folder, with
// the folder's next sequence, so clients accept it as newer than anything before.
//
//   GameRes::RecordSigner::Refresh({.cdnDir = "cdn", .privateKeyPath = "k/gameres.key", .expires = "14d"});
//   GameRes::RecordSigner::Rollback({.cdnDir = "cdn", .privateKeyPath = "k/gameres.key"}, "v1");
//
// Refresh re-signs the current version (`gameres refresh`): a record that expires soon, or has
// expired, is replaced without rebuilding; the sequence still goes up, so a refreshed record can
// never be mistaken for the older one it replaces. Rollback makes an earlier version current again
// (`gameres rollback --to`): its content as it was, under a new, higher sequence, so clients that
// refuse to go back to a lower sequence follow it. Both check the version as clients would before
// they switch (see PackageBuilder), take the same key rule and the same expiry choice, and throw
// std::runtime_error naming the problem with nothing changed.

#include <string>

#include "platform/assets/VersionRecord.h"

namespace GameRes {

struct RecordOptions {
    std::string cdnDir;
    std::string privateKeyPath;
    std::string packageName = "GameRes";
    std::string expires;    // "14d", "36h"; empty: the current record's validity period
    bool noExpiry = false;  // a record that never expires
    std::string trustPath;  // the app's trust to check with; empty: the signing key alone
};

class RecordSigner final {
public:
    static Assets::VersionRecord Refresh(const RecordOptions& options);
    static Assets::VersionRecord Rollback(const RecordOptions& options, const std::string& version);
};

}  // namespace GameRes
