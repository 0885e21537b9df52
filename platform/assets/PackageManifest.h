#pragma once
// PackageManifest: the list of assets of one package version, read from and written to its JSON
// form (the format is described in platform/assets/README.md).
//
//   auto manifest = Assets::PackageManifest::Parse(bytes, "cache/GameRes.manifest.json");
//   const Assets::ManifestEntry* entry = manifest.Find("Assets/GameRes/hotfix/hotfix_list.txt");
//
// Parse accepts any bytes: anything that is not a well-formed manifest raises
// Assets::ManifestError naming the source (and the entry at fault). Every field that could
// become a path is validated here: the version (see VersionFile::IsValidVersion), the file names
// (a single safe path segment), the hashes (64 lower-case hex digits). Addresses must be unique.
// Parsing does not check the signature: ManifestSignature does that on the raw bytes first.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/assets/ManifestEntry.h"

namespace Assets {

class ManifestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PackageManifest final {
public:
    static constexpr int FormatVersion = 1;
    // Largest file size accepted (1 TiB), so sums over a manifest cannot overflow.
    static constexpr uint64_t MaxFileSize = uint64_t{1} << 40;
    static constexpr size_t MaxEntries = size_t{1} << 20;

    // Throws ManifestError "<source>: <reason>".
    static PackageManifest Parse(std::string_view bytes, std::string_view source);
    // A file name a manifest may hold: 1 to 255 characters from A-Z a-z 0-9 . _ -, and neither "."
    // nor "..". Such a name is one path segment and goes into an address as it is (no character
    // there needs escaping), so a CDN serves exactly the file that was published.
    static bool IsPlainFileName(std::string_view name);
    // The JSON text, entries in the order given (the tool sorts them by address).
    std::string ToJson() const;

    // "<package>.manifest.json" and its detached signature "<package>.manifest.json.sig", the
    // names under the version folder.
    static std::string ManifestFileName(std::string_view packageName);
    static std::string SignatureFileName(std::string_view packageName);

    const std::string& PackageName() const { return packageName_; }
    const std::string& Version() const { return version_; }
    const std::vector<ManifestEntry>& Entries() const { return entries_; }
    // The entry with exactly this address, or nullptr.
    const ManifestEntry* Find(std::string_view address) const;
    uint64_t TotalBytes() const;

    // For the tool: validates like Parse and throws ManifestError on a bad field.
    PackageManifest(std::string packageName, std::string version, std::vector<ManifestEntry> entries);
    PackageManifest() = default;

private:
    void Index(std::string_view source);

    std::string packageName_;
    std::string version_;
    std::vector<ManifestEntry> entries_;
    std::unordered_map<std::string, size_t> byAddress_;
};

}  // namespace Assets
