#include "apps/gameres/VersionPatches.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <unordered_map>

#include "apps/gameres/PatchBuilder.h"
#include "apps/gameres/detail/CdnFolder.h"
#include "apps/gameres/detail/ToolFiles.h"
#include "platform/assets/PackageManifest.h"
#include "platform/assets/PatchFormat.h"
#include "platform/assets/Sha256.h"

namespace GameRes {

namespace fs = std::filesystem;

namespace {

// One older content of an address: the file that holds it.
struct OldContent {
    std::string sha256;
    uint64_t size = 0;
    std::string path;
};

// address -> the older contents it had, newest version first, each content once.
using History = std::unordered_map<std::string, std::vector<OldContent>>;

History ReadHistory(const VersionPatchesInput& input) {
    History history;
    const std::string manifestName = Assets::PackageManifest::ManifestFileName(input.packageName);
    for (const auto& version : input.previousVersions) {
        const fs::path dir = fs::path(input.cdnDir) / version;
        const std::string path = (dir / manifestName).string();
        const auto manifest = Assets::PackageManifest::Parse(detail::ReadFile(path), path);
        for (const auto& entry : manifest.Entries()) {
            auto& contents = history[entry.address];
            bool known = false;
            for (const auto& c : contents) known = known || c.sha256 == entry.sha256;
            if (!known) contents.push_back({entry.sha256, entry.size, (dir / entry.fileName).string()});
        }
    }
    return history;
}

// True when the old file still holds the content its manifest names; else a note says why not.
bool StillIntact(const OldContent& old, std::vector<std::string>& notes) {
    std::error_code ec;
    const auto size = fs::file_size(old.path, ec);
    if (ec || size != old.size) {
        notes.push_back(old.path + ": missing or of another size than its manifest says; no patch from it");
        return false;
    }
    if (Assets::Sha256::OfFile(old.path) != old.sha256) {
        notes.push_back(old.path + ": its SHA-256 does not match its manifest; no patch from it");
        return false;
    }
    return true;
}

// The patch from `old` to `entry`'s content (whose file is in the stage folder), counted in
// `result`; nullopt when it is not worth keeping or the old file is not intact.
std::optional<PatchMade> MakeOne(const VersionPatchesInput& input, const OldContent& old,
                                 const Assets::ManifestEntry& entry, VersionPatchesResult& result) {
    if (!StillIntact(old, result.notes)) return std::nullopt;
    auto patch = PatchBuilder::Make({.oldPath = old.path,
                                     .newPath = (fs::path(input.stageDir) / entry.fileName).string(),
                                     .newSha256 = entry.sha256,
                                     .outDir = input.stageDir});
    if (patch) {
        ++result.made;
        result.patchBytes += patch->size;
    } else {
        ++result.dropped;
    }
    return patch;
}

}  // namespace

std::vector<std::string> VersionPatches::PreviousVersions(const std::string& cdnDir, const std::string& packageName,
                                                          int count, const std::string& except) {
    std::vector<std::string> versions;
    if (count <= 0 || !fs::is_directory(cdnDir)) return versions;
    // The current version first (most devices hold it, also after a rollback), then the others,
    // newest first.
    const detail::CdnFolder folder(cdnDir, packageName);
    const std::string current = folder.CurrentVersion();
    if (!current.empty() && current != except && folder.ReadVersion(current).manifest) versions.push_back(current);
    for (auto& name : folder.VersionsNewestFirst())
        if (name != except && name != current && static_cast<int>(versions.size()) < count)
            versions.push_back(std::move(name));
    return versions;
}

VersionPatchesResult VersionPatches::Make(const VersionPatchesInput& input, std::vector<Assets::ManifestEntry>& entries) {
    VersionPatchesResult result;
    result.fromVersions = input.previousVersions;
    const History history = ReadHistory(input);
    const auto changed = [&history](const Assets::ManifestEntry& entry) {
        const auto it = history.find(entry.address);
        if (it == history.end()) return false;
        for (const auto& old : it->second)
            if (old.sha256 != entry.sha256) return true;
        return false;
    };
    const auto total = static_cast<int64_t>(std::count_if(entries.begin(), entries.end(), changed));
    int64_t done = 0;
    // (old content, new content) -> the patch made for it, so that two addresses with the same
    // pair of contents share one patch file. nullopt: dropped, or the old file is not intact.
    std::map<std::pair<std::string, std::string>, std::optional<PatchMade>> made;
    for (auto& entry : entries) {
        if (!changed(entry)) continue;
        for (const auto& old : history.at(entry.address)) {
            if (old.sha256 == entry.sha256) continue;
            if (entry.patches.size() >= static_cast<size_t>(Assets::PatchFormat::MaxPatchesPerAsset)) break;
            auto found = made.find({old.sha256, entry.sha256});
            if (found == made.end())
                found = made.emplace(std::make_pair(old.sha256, entry.sha256), MakeOne(input, old, entry, result)).first;
            if (found->second)
                entry.patches.push_back({old.sha256, found->second->fileName, found->second->size, found->second->sha256});
        }
        if (input.workProgress) input.workProgress("making patches", ++done, total);
    }
    return result;
}

}  // namespace GameRes
