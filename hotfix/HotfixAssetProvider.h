#pragma once
// HotfixAssetProvider: serves the hot-update files ("Hotfix/...") from the resource package, so
// that code updated with the resources replaces the packaged baseline without an app release.
//
// It is handed the package it serves from. The boot makes one from the launcher's package once the
// resource start-up has settled successfully and installs it into the packaged file reader's slot,
// which asks it first and falls back to the packaged files folder when it answers nothing:
//
//   HotfixAssetProvider source(KestrelLauncher::Package());
//   HotfixLauncher::DllBytesProvider = source;
//   HotfixLauncher::DllFileProvider = source.FileSource();   // modules as checked files, in place
//
// "Hotfix/<file>" is looked up at four package addresses in turn: "Assets/GameRes/hotfix/<file>",
// the same without a ".bytes" suffix (any letter case), and both again with the file name (not the
// prefix) lower-cased. A hit on any but the first is logged.
//
// Only verified bytes are served, at full strength every boot: the package manager checks the
// manifest's signature when it loads it and each file's size and SHA-256 when it loads an asset.
// The launcher has the hot-update files checked the same way before the resource stage decides
// what to download, so a damaged cached module is downloaded again in that stage rather than met
// here. A listed file whose load still fails its check is logged as a warning with the reason and
// answers nothing (the package has dropped the copy; the next resource stage fetches it).
//
// Things a caller could get wrong:
// - Hand it the package of a ready launcher only: it checks that the package is valid (a later
//   launcher run destroys the old package, which then answers nothing), not that its manifest is
//   the current one.
// - A candidate whose load throws counts as a miss, but the reason is logged as a warning: a
//   fault in the package is never silently turned into "not found".
//
// OpenFile is the same lookup for a module that is to be loaded in place: the package's checked
// file (size and SHA-256 read through the descriptor it hands out) instead of a copy of its bytes.
// It logs what Read logs for a hit; when it finds no file it says nothing, because the reader then
// asks Read, which logs the miss.
//
// Read and OpenFile never throw for a missing file or an unusable package. Main thread only; the
// asset loads are synchronous.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hotrt/ModuleFile.h"
#include "update/PackagedFileReader.h"

namespace Assets {
class ResourcePackage;
class RawBytesAsset;
}  // namespace Assets

namespace Game::AOT {

class HotfixAssetProvider final {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Serves from `package`; a null package answers nothing.
    explicit HotfixAssetProvider(std::shared_ptr<Assets::ResourcePackage> package);

    // Relative paths served by this source start with it (case-sensitive).
    static constexpr std::string_view HotfixAssetPrefix = "Hotfix/";
    // Address prefix of the hot-update files inside the package.
    static constexpr std::string_view HotfixAssetPathPrefix = "Assets/GameRes/hotfix/";
    // Suffix the package address may lack.
    static constexpr std::string_view BytesSuffix = ".bytes";

    // The bytes of `relativePath` ("Hotfix/<file>") from the package, or nothing: for other
    // paths, paths with "." or ".." segments, without a valid package, or when no candidate
    // address holds a verified raw-bytes asset.
    std::optional<Bytes> Read(const std::string& relativePath) const;

    // Read, so that the source itself fills the packaged file reader's slot (which holds a copy).
    std::optional<Bytes> operator()(const std::string& relativePath) const { return Read(relativePath); }

    // The module file of `relativePath` ("Hotfix/<file>") from the package, checked and open, for
    // loading in place; nothing (and no log) when Read should answer instead: no candidate holds
    // a checked file, or the file may be written by others than its owner.
    std::optional<HotRuntime::ModuleFile> OpenFile(const std::string& relativePath) const;
    // OpenFile as the packaged file reader's file slot (holding a copy of this source).
    PackagedFileReader::FileProvider FileSource() const {
        return [source = *this](const std::string& relativePath) { return source.OpenFile(relativePath); };
    }

    // The package it serves from (may be null).
    const std::shared_ptr<Assets::ResourcePackage>& Package() const { return package; }

private:
    // The file name under "Hotfix/" when this source serves `relativePath` from a usable package.
    std::optional<std::string> ServedFileName(const std::string& relativePath) const;
    // The four package addresses of a file name, in the order they are tried.
    static std::array<std::string, 4> Candidates(const std::string& fileName);
    static std::shared_ptr<const Assets::RawBytesAsset> LoadBytesAssetByCandidates(Assets::ResourcePackage& package,
                                                                                  const std::string& fileName);
    static std::string StripBytesSuffix(const std::string& fileName);

    std::shared_ptr<Assets::ResourcePackage> package;
};

}  // namespace Game::AOT
