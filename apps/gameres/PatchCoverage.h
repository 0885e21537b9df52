#pragma once
// PatchCoverage: what the patches of one version save the devices that hold another version of
// the same CDN folder, for `gameres status`.
//
//   for (const auto& from : GameRes::PatchCoverage::Of(cdnDir, "GameRes", manifest))
//       std::cout << from.version << ": " << from.patchedFiles << " of " << from.changedFiles << "\n";
//
// For each other version folder (newest first): the files a device on that version lacks, how
// many of them come as patches (a patch from that version's content of the same address), and
// the bytes downloaded whole and with the patches. A version folder whose manifest cannot be
// read is left out.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets/PackageManifest.h"

namespace GameRes {

struct CoverageFrom {
    std::string version;       // the version the device holds
    int64_t neededFiles = 0;   // files of the newer version it lacks
    int64_t changedFiles = 0;  // of those, files whose address it holds in another content
    int64_t patchedFiles = 0;  // of those, files with a patch from that content
    uint64_t wholeBytes = 0;   // the needed files, downloaded whole
    uint64_t fetchedBytes = 0; // the same with the patches in place of their files
};

class PatchCoverage final {
public:
    static std::vector<CoverageFrom> Of(const std::string& cdnDir, const std::string& packageName,
                                        const Assets::PackageManifest& manifest);
};

}  // namespace GameRes
