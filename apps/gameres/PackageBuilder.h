#pragma once
// PackageBuilder: turns a folder of assets into one package version on a CDN folder and makes it
// the current version.
//
//   GameRes::BuildOptions options{.assetsDir = "art/out", .cdnDir = "cdn", .version = "v2",
//                                 .privateKeyPath = "/secure/gameres.key", .expires = "14d"};
//   auto result = GameRes::PackageBuilder::Build(options);
//
// Every regular file under assetsDir becomes an asset with the address addressPrefix + its
// relative path ("/" separators) and the file name "<sha256><extension>". The version folder is
// assembled beside the others under a temporary name and renamed into place; then a new version
// record (the folder's next sequence) is signed and the whole version is checked as a client with
// the app's trust would check it, and only then are the record and the plain version file
// rewritten, last and atomically, so a client never sees a version whose folder is incomplete or
// does not verify. Unchanged files are hard-linked from an earlier version when possible; changed
// files get patches from the contents they had in the `patchFrom` most recent versions.
//
// Refused, with nothing made current: an existing version, an assets folder without files (unless
// allowEmpty), a key the folder's current version is not signed by (keys change only with
// `gameres rotate`), and a version that does not verify (its new folder is removed again). Another
// publishing command on the same folder at the same time is refused too. Errors are
// std::runtime_error naming the path or the key.

#include <cstdint>
#include <functional>
#include <string>

#include "apps/gameres/VersionPatches.h"
#include "apps/gameres/WorkProgress.h"
#include "platform/assets/PackageManifest.h"

namespace GameRes {

struct BuildOptions {
    std::string assetsDir;
    std::string cdnDir;
    std::string version;
    std::string privateKeyPath;
    std::string packageName = "GameRes";
    std::string addressPrefix = "Assets/GameRes/";
    // Patches (VersionPatches) from the contents of this many previous versions, newest first;
    // 0 makes none.
    int patchFrom = 2;
    WorkProgress workProgress;  // "packaging files", after each file
    // Validity of the record ("14d", "36h"); empty keeps the current record's period. noExpiry
    // signs a record that never expires.
    std::string expires;
    bool noExpiry = false;
    bool allowEmpty = false;
    // The app's trust (a PEM public key or a trust root file) to check the new version with;
    // empty: the signing key alone.
    std::string trustPath;
    // Tests: runs once the version folder is in place, before the version is checked.
    std::function<void(const std::string& versionDir)> beforeCheck;
};

struct BuildResult {
    Assets::PackageManifest manifest;
    std::string versionDir;
    uint64_t sequence = 0;
    int64_t linkedFiles = 0;  // taken from an earlier version
    int64_t copiedFiles = 0;
    VersionPatchesResult patches;
};

class PackageBuilder final {
public:
    static BuildResult Build(const BuildOptions& options);
};

}  // namespace GameRes
