#pragma once
// BuiltinInstaller: installs one verified package version from a CDN folder as the built-in
// package of a packaged files folder ("<streamingAssets>/<package>/": the public key, the version
// file and that version's folder). The new built-in package is assembled beside the old one and
// swapped in by rename; a version that does not verify is refused and nothing changes.

#include <string>

namespace GameRes {

struct InstallOptions {
    std::string cdnDir;
    std::string streamingAssetsDir;
    std::string publicKeyPath;
    std::string packageName = "GameRes";
    std::string version;  // empty: the CDN's current version
};

class BuiltinInstaller final {
public:
    // The installed version. Throws std::runtime_error naming the problem.
    static std::string Install(const InstallOptions& options);
};

}  // namespace GameRes
