#include "apps/gameres/PackageBuilder.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "apps/gameres/VersionPatches.h"
#include "apps/gameres/detail/Announce.h"
#include "apps/gameres/detail/CdnFolder.h"
#include "apps/gameres/detail/Expiry.h"
#include "apps/gameres/detail/SigningKey.h"
#include "apps/gameres/detail/ToolFiles.h"
#include "platform/assets/ManifestSignature.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/VersionFile.h"
#include "platform/engine/Paths.h"

namespace GameRes {

namespace fs = std::filesystem;

namespace {

// The source extension that the published file name keeps: "." and 1 to 16 characters, else none.
std::string KeptExtension(const fs::path& path) {
    std::string ext = path.extension().string();
    return ext.size() < 2 || ext.size() > 17 ? std::string() : ext;
}

// Refuses an asset whose name could not be published as it is: a published file name must be
// plain (clients refuse others, and a CDN could serve another file for it), and an address with
// control characters cannot be written on one log line or typed by game code.
void CheckPublishable(const fs::path& source, const std::string& address, const std::string& fileName) {
    if (!Assets::PackageManifest::IsPlainFileName(fileName))
        throw std::runtime_error(source.string() + ": the extension \"" + KeptExtension(source) +
                                 "\" cannot be published: use letters, digits, '.', '_' or '-' only");
    for (char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw std::runtime_error(source.string() + ": a control character in the file name cannot be published");
}

// A file of the same name in another version folder, to hard-link instead of copying.
std::string FindInOtherVersions(const fs::path& cdn, const std::string& fileName) {
    std::error_code ec;
    for (const auto& dir : fs::directory_iterator(cdn, ec)) {
        if (!dir.is_directory() || dir.path().filename().string().front() == '.') continue;
        auto candidate = dir.path() / fileName;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return {};
}

// Every regular file of the assets folder by address, sorted so that a rebuild gives the same
// manifest.
std::map<std::string, fs::path> CollectAssets(const BuildOptions& options) {
    std::map<std::string, fs::path> byAddress;
    for (auto it = fs::recursive_directory_iterator(options.assetsDir); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file()) continue;
        const std::string relative = fs::relative(it->path(), options.assetsDir).generic_string();
        if (!Engine::Paths::IsSafeRelative(relative)) throw std::runtime_error(it->path().string() + ": unusable file name");
        byAddress.emplace(options.addressPrefix + relative, it->path());
    }
    if (byAddress.empty() && !options.allowEmpty)
        throw std::runtime_error(options.assetsDir + ": no asset files (a version without assets would reach every "
                                 "player; use --allow-empty if that is what you want)");
    return byAddress;
}

// Puts the asset into the stage folder: a hard link to an earlier version's identical file, or a copy.
void StageFile(const fs::path& cdn, const fs::path& stage, const fs::path& source, Assets::ManifestEntry& entry,
               BuildResult& result) {
    const std::string bytes = detail::ReadFile(source.string());
    entry.sha256 = Assets::Sha256::OfBytes(bytes);
    entry.size = bytes.size();
    entry.fileName = entry.sha256 + KeptExtension(source);
    CheckPublishable(source, entry.address, entry.fileName);
    const fs::path target = stage / entry.fileName;
    if (fs::exists(target)) return;
    std::error_code ec;
    const std::string earlier = FindInOtherVersions(cdn, entry.fileName);
    // Linked only when the earlier copy still holds exactly these bytes: a damaged older version
    // must not spread into the new one.
    const bool same = !earlier.empty() && fs::file_size(earlier, ec) == bytes.size() && !ec && detail::ReadFile(earlier) == bytes;
    if (same && (fs::create_hard_link(earlier, target, ec), !ec)) {
        ++result.linkedFiles;
    } else {
        detail::WriteFileAtomic(target.string(), bytes);
        ++result.copiedFiles;
    }
}

// The complete version folder, assembled under a temporary name and renamed into place.
void MakeVersionFolder(const BuildOptions& options, const detail::SigningKey& key, uint64_t sequence, BuildResult& result) {
    const fs::path cdn(options.cdnDir);
    const fs::path finalDir = cdn / options.version;
    const auto byAddress = CollectAssets(options);
    const fs::path stage = cdn / ("." + options.version + ".partial." + std::to_string(::getpid()));
    fs::remove_all(stage);
    fs::create_directories(stage);
    try {
        std::vector<Assets::ManifestEntry> entries;
        for (const auto& [address, source] : byAddress) {
            Assets::ManifestEntry entry;
            entry.address = address;
            StageFile(cdn, stage, source, entry, result);
            entries.push_back(std::move(entry));
            if (options.workProgress)
                options.workProgress("packaging files", static_cast<int64_t>(entries.size()),
                                     static_cast<int64_t>(byAddress.size()));
        }
        result.patches = VersionPatches::Make(
            {options.cdnDir, stage.string(),
             VersionPatches::PreviousVersions(options.cdnDir, options.packageName, options.patchFrom), options.packageName,
             options.workProgress},
            entries);
        Assets::PackageManifest manifest(options.packageName, options.version, std::move(entries), sequence);
        const std::string json = manifest.ToJson();
        detail::WriteFileAtomic((stage / Assets::PackageManifest::ManifestFileName(options.packageName)).string(), json);
        detail::WriteFileAtomic((stage / Assets::PackageManifest::SignatureFileName(options.packageName)).string(),
                                Assets::ManifestSignature::Sign(json, key.privatePem));
        fs::rename(stage, finalDir);
        result.manifest = std::move(manifest);
        result.versionDir = finalDir.string();
    } catch (...) {
        std::error_code ec;
        fs::remove_all(stage, ec);
        throw;
    }
}

// Whether the folder's record, as it is on disk now, names `version`. An unreadable record names
// nothing the tool wrote.
bool NamedByRecord(const detail::CdnFolder& folder, const std::string& version) {
    try {
        const auto record = folder.Record();
        return record && record->version == version;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

BuildResult PackageBuilder::Build(const BuildOptions& options) {
    if (!Assets::VersionFile::IsValidVersion(options.version))
        throw std::runtime_error("invalid version \"" + options.version + "\" (1 to 64 letters, digits, '.', '_' or '-')");
    if (!Assets::VersionFile::IsValidVersion(options.packageName))
        throw std::runtime_error("invalid package name \"" + options.packageName + "\"");
    if (const std::string reserved = detail::ReservedVersionName(options.version, options.packageName); !reserved.empty())
        throw std::runtime_error("version \"" + options.version + "\" cannot be used: " + reserved);
    if (!fs::is_directory(options.assetsDir)) throw std::runtime_error(options.assetsDir + ": not a folder");
    const auto key = detail::SigningKey::Read(options.privateKeyPath);

    const detail::PublishLock lock(options.cdnDir);
    const detail::CdnFolder folder(options.cdnDir, options.packageName);
    const fs::path finalDir = fs::path(options.cdnDir) / options.version;
    if (fs::exists(finalDir))
        throw std::runtime_error(finalDir.string() + ": version " + options.version + " already exists" +
                                 (folder.CurrentVersion() == options.version
                                      ? std::string()
                                      : " (not current: an interrupted build leaves one, gameres prune removes it)"));
    folder.RequireSigner(key);
    const auto current = folder.Record();
    const int64_t now = Assets::VersionRecord::UtcNow();
    const auto expires = detail::ResolveExpiry(options.expires, options.noExpiry, current, now);

    BuildResult result;
    result.sequence = folder.NextSequence();
    MakeVersionFolder(options, key, result.sequence, result);
    try {
        if (options.beforeCheck) options.beforeCheck(result.versionDir);
        detail::Announce(folder, {options.version, result.sequence, now, expires, &key, options.trustPath, folder.Chain(), false});
    } catch (...) {
        // Never current, so nobody can be using it: the next build may take the name again. A
        // failure after the record was written (the plain version file) leaves the version
        // current, and its folder stays.
        if (!NamedByRecord(folder, options.version)) {
            std::error_code ec;
            fs::remove_all(finalDir, ec);
        }
        throw;
    }
    return result;
}

}  // namespace GameRes
