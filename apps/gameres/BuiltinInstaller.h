#pragma once
// BuiltinInstaller: installs one verified package version from a CDN folder as the built-in
// package of a packaged files folder ("<streamingAssets>/<package>/": the trust root
// "<package>.trust", the version file and that version's folder). The new built-in package is
// assembled beside the old one and swapped in by rename; a version that does not verify under the
// given trust is refused and nothing changes. The installed manifest's sequence becomes the
// lowest sequence the app accepts from the CDN.

#include <string>

namespace GameRes {

struct InstallOptions {
    std::string cdnDir;
    std::string streamingAssetsDir;
    std::string publicKeyPath;  // the app's trust: a PEM public key or a trust root file
    std::string packageName = "GameRes";
    std::string version;  // empty: the CDN's current version
};

class BuiltinInstaller final {
public:
    // The installed version. Throws std::runtime_error naming the problem.
    static std::string Install(const InstallOptions& options);
};

}  // namespace GameRes
