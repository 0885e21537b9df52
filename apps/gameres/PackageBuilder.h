#pragma once
// PackageBuilder: turns a folder of assets into one package version on a CDN folder.
//
//   GameRes::BuildOptions options{.assetsDir = "art/out", .cdnDir = "cdn", .version = "v2",
//                                 .privateKeyPath = "keys/gameres.key"};
//   auto result = GameRes::PackageBuilder::Build(options);
//
// Every regular file under assetsDir becomes an asset with the address addressPrefix + its
// relative path ("/" separators) and the file name "<sha256><extension>". The version folder is
// assembled beside the others under a temporary name and renamed into place; the version file
// "<package>.version" is rewritten last and atomically, so a client never sees a version whose
// folder is incomplete. Unchanged files are hard-linked from an earlier version when possible.
// Changed files get patches from the contents they had in the `patchFrom` previous versions.
// An existing version is never overwritten. The private key is checked before anything is
// written. Errors are std::runtime_error naming the path.

#include <cstdint>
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
};

struct BuildResult {
    Assets::PackageManifest manifest;
    std::string versionDir;
    int64_t linkedFiles = 0;  // taken from an earlier version
    int64_t copiedFiles = 0;
    VersionPatchesResult patches;
};

class PackageBuilder final {
public:
    static BuildResult Build(const BuildOptions& options);
};

}  // namespace GameRes
