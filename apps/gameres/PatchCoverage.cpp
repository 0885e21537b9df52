#include "apps/gameres/PatchCoverage.h"

#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "apps/gameres/detail/PublishFolder.h"
#include "apps/gameres/detail/ToolFiles.h"

namespace GameRes {

namespace fs = std::filesystem;

namespace {

// What a device on `older` downloads to reach `manifest`.
CoverageFrom CoverageFromVersion(const Assets::PackageManifest& older, const Assets::PackageManifest& manifest) {
    CoverageFrom from;
    from.version = older.Version();
    std::unordered_set<std::string> held;
    for (const auto& entry : older.Entries()) held.insert(entry.CacheKey());
    std::unordered_set<std::string> counted;  // one download per content
    for (const auto& entry : manifest.Entries()) {
        if (held.count(entry.CacheKey()) || !counted.insert(entry.CacheKey()).second) continue;
        ++from.neededFiles;
        from.wholeBytes += entry.size;
        const auto before = older.Find(entry.address);
        uint64_t fetched = entry.size;
        if (before) {
            ++from.changedFiles;
            for (const auto& patch : entry.patches)
                if (patch.from == before->sha256 && patch.size < fetched) fetched = patch.size;
            from.patchedFiles += fetched < entry.size ? 1 : 0;
        }
        from.fetchedBytes += fetched;
    }
    return from;
}

}  // namespace

std::vector<CoverageFrom> PatchCoverage::Of(const std::string& cdnDir, const std::string& packageName,
                                            const Assets::PackageManifest& manifest) {
    std::vector<CoverageFrom> coverage;
    const std::string manifestName = Assets::PackageManifest::ManifestFileName(packageName);
    for (const auto& version : detail::LocalVersions(cdnDir, manifestName)) {
        if (version == manifest.Version()) continue;
        const std::string path = (fs::path(cdnDir) / version / manifestName).string();
        try {
            coverage.push_back(CoverageFromVersion(Assets::PackageManifest::Parse(detail::ReadFile(path), path), manifest));
        } catch (const std::exception&) {
            // Unreadable: nothing can be said about devices on that version.
        }
    }
    return coverage;
}

}  // namespace GameRes
