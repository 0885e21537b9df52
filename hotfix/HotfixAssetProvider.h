#pragma once
// HotfixAssetProvider: serves the hot-update files ("Hotfix/...") from the resource package, so
// that code updated with the resources replaces the packaged baseline without an app release.
//
// The boot installs Read into HotfixLauncher::DllBytesProvider once the resource start-up has
// settled successfully; the packaged file reader asks it first and falls back to the packaged
// files folder when it answers nothing:
//
//   HotfixLauncher::DllBytesProvider = &HotfixAssetProvider::Read;
//
// "Hotfix/<file>" is looked up at four package addresses in turn: "Assets/GameRes/hotfix/<file>",
// the same without a ".bytes" suffix (any letter case), and both again with the file name (not the
// prefix) lower-cased. A hit on any but the first is logged.
//
// Only verified bytes are served: the package manager checks the manifest's signature when it
// loads it and each file's size and SHA-256 when it loads an asset, and a load that fails either
// check answers nothing here (so the baseline is used).
//
// Read never throws for a missing file or an unready package. Main thread only; the asset loads
// are synchronous.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Assets {
class ResourcePackage;
class RawBytesAsset;
}  // namespace Assets

namespace Game::AOT {

class HotfixAssetProvider final {
public:
    HotfixAssetProvider() = delete;

    // Relative paths served by this source start with it (case-sensitive).
    static constexpr std::string_view HotfixAssetPrefix = "Hotfix/";
    // Address prefix of the hot-update files inside the package.
    static constexpr std::string_view HotfixAssetPathPrefix = "Assets/GameRes/hotfix/";
    // Suffix the package address may lack.
    static constexpr std::string_view BytesSuffix = ".bytes";

    // The bytes of `relativePath` ("Hotfix/<file>") from the ready package, or nothing: for other
    // paths, paths with "." or ".." segments, before the package is ready, or when no candidate
    // address holds a verified raw-bytes asset.
    static std::optional<std::vector<std::uint8_t>> Read(const std::string& relativePath);

private:
    static std::shared_ptr<const Assets::RawBytesAsset> LoadBytesAssetByCandidates(Assets::ResourcePackage& package,
                                                                                  const std::string& fileName);
    static std::string StripBytesSuffix(const std::string& fileName);
};

}  // namespace Game::AOT
