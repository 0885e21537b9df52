#include "apps/gameres/OriginPruner.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "apps/gameres/OriginClient.h"
#include "apps/gameres/detail/CdnFolder.h"
#include "apps/gameres/detail/PublishFolder.h"
#include "apps/gameres/detail/OriginWork.h"
#include "apps/gameres/detail/ToolFiles.h"
#include "platform/assets/PackageManifest.h"
#include "platform/assets/VersionFile.h"

namespace GameRes {

namespace {

// The version the origin sends players to now, or "" when it announces none.
std::string AnnouncedVersion(OriginClient& origin, const std::string& versionFileName) {
    const std::string path = versionFileName + "?t=" + std::to_string(detail::NowMilliseconds());
    const auto answer = origin.Get(path, 4096);
    if (answer.status == 404) return {};
    if (answer.status != 200 || answer.truncated)
        throw std::runtime_error(origin.Target().Url(versionFileName) + ": cannot read: " +
                                 (answer.truncated ? std::string("longer than a version file") : Describe(answer)));
    return Assets::VersionFile::Parse(answer.body, origin.Target().Url(versionFileName));
}

std::vector<std::string> KeptVersions(const std::vector<std::string>& newestFirst, const std::string& current,
                                      const std::string& announced, int keep) {
    std::vector<std::string> kept{current};
    if (!announced.empty() && announced != current) kept.push_back(announced);
    for (const auto& version : newestFirst) {
        if (static_cast<int>(kept.size()) >= keep) break;
        if (std::find(kept.begin(), kept.end(), version) == kept.end()) kept.push_back(version);
    }
    return kept;
}

// Deletes one version from the origin; false when nothing of it was there.
bool DeleteVersion(OriginClient& origin, const std::string& version, const std::string& packageName) {
    bool found = false;
    for (const auto& name : {Assets::PackageManifest::ManifestFileName(packageName),
                             Assets::PackageManifest::SignatureFileName(packageName)}) {
        const auto answer = origin.Delete(version + "/" + name);
        if (answer.status == 404) continue;
        detail::RequireWritten(answer, origin.Target().Url(version + "/" + name));
        found = true;
    }
    const auto folder = origin.Delete(version + "/");
    if (folder.status == 404) return found;
    detail::RequireWritten(folder, origin.Target().Url(version + "/"));
    return true;
}

}  // namespace

OriginPruneReport OriginPruner::Prune(const OriginPruneOptions& options) {
    if (options.keep < 1) throw std::runtime_error("--keep takes at least 1: the current version always stays");
    const PublishTarget target = PublishTarget::Parse(options.url, options.credentials);
    target.CheckTransport(options.allowInsecureHttp);
    const std::string versionFileName = Assets::VersionFile::FileName(options.packageName);
    const std::string versionPath = (std::filesystem::path(options.cdnDir) / versionFileName).string();
    const std::string current = Assets::VersionFile::Parse(detail::ReadFile(versionPath), versionPath);
    const auto versions =
        detail::LocalVersions(options.cdnDir, Assets::PackageManifest::ManifestFileName(options.packageName));

    OriginClient origin(target, {.retries = options.retries});
    OriginPruneReport report;
    report.announced = AnnouncedVersion(origin, versionFileName);
    // The newest by manifest sequence, as the local prune picks them.
    report.kept = KeptVersions(detail::CdnFolder(options.cdnDir, options.packageName).VersionsNewestFirst(), current,
                               report.announced, options.keep);
    const auto isKept = [&](const std::string& version) {
        return std::find(report.kept.begin(), report.kept.end(), version) != report.kept.end();
    };
    const auto toGo = std::count_if(versions.begin(), versions.end(), [&](const auto& v) { return !isKept(v); });
    for (const auto& version : versions) {
        if (isKept(version)) continue;
        bool present = true;
        if (options.dryRun) {
            const std::string manifest = version + "/" + Assets::PackageManifest::ManifestFileName(options.packageName);
            const auto head = origin.Head(manifest);
            // Only a 404 says the version is gone; any other answer says nothing about it.
            if (head.status != 200 && head.status != 404)
                throw std::runtime_error(origin.Target().Url(manifest) + ": cannot tell whether the origin has it: " +
                                         Describe(head));
            present = head.status == 200;
        } else {
            present = DeleteVersion(origin, version, options.packageName);
        }
        (present ? report.deleted : report.absent).push_back(version);
        if (options.progress)
            options.progress((present ? (options.dryRun ? "would delete " : "deleted ") : "already gone: ") + version);
        if (options.workProgress)
            options.workProgress(options.dryRun ? "looking up versions" : "deleting versions",
                                 static_cast<int64_t>(report.deleted.size() + report.absent.size()),
                                 static_cast<int64_t>(toGo));
    }
    return report;
}

}  // namespace GameRes
