#pragma once
// PackageStatus: what a CDN folder publishes right now (`gameres status`): the current version,
// its sequence, expiry and signer, the key rotations, the plain version file, every version
// present with its sequence and size, and the current version's patch coverage (PatchCoverage):
// for devices on each other version, the files they download, how many as patches, and the bytes
// against whole files. It reads only and checks no signature (`gameres verify`
// does); a root file that does not read is shown with its error.
//
//   std::cout << GameRes::PackageStatus::Describe("cdn", "GameRes");

#include <string>

namespace GameRes {

class PackageStatus final {
public:
    // Lines of text, one fact each; throws std::runtime_error only for a folder that does not exist.
    static std::string Describe(const std::string& cdnDir, const std::string& packageName);
};

}  // namespace GameRes
