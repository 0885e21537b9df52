#include "apps/gameres/OriginPruner.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "apps/gameres/OriginClient.h"
#include "apps/gameres/detail/CdnFolder.h"
#include "apps/gameres/detail/PublishFolder.h"
#include "apps/gameres/detail/OriginWork.h"
#include "platform/assets/PackageManifest.h"
#include "platform/assets/VersionFile.h"
#include "platform/assets/VersionRecord.h"
#include "platform/engine/Files.h"

namespace GameRes {

namespace {

// The body of the root file `name` as the origin answers it now, past any cache; nullopt when
// the origin has none.
std::optional<std::string> ReadRootFile(OriginClient& origin, const std::string& name, uint64_t maxBytes) {
    const auto answer = origin.Get(detail::PastCaches(name), maxBytes);
    if (answer.status == 404) return std::nullopt;
    if (answer.status != 200 || answer.truncated)
        throw std::runtime_error(origin.Target().Url(name) + ": cannot read: " +
                                 (answer.truncated ? "longer than " + std::to_string(maxBytes) + " bytes" : Describe(answer)));
    return answer.body;
}

// The versions the origin sends players to now: the signed record's (what apps act on) and the
// plain version file's (apps from before records). They differ after a publish that was stopped
// between the two. A record that does not read stops the prune: what it names cannot be told.
void ReadAnnounced(OriginClient& origin, const std::string& packageName, OriginPruneReport& report) {
    const std::string recordName = Assets::VersionRecord::FileName(packageName);
    if (const auto bytes = ReadRootFile(origin, recordName, Assets::VersionRecord::MaxFileBytes))
        report.announced = Assets::VersionRecord::Parse(*bytes, origin.Target().Url(recordName)).version;
    const std::string versionFileName = Assets::VersionFile::FileName(packageName);
    if (const auto bytes = ReadRootFile(origin, versionFileName, 4096)) {
        std::string version = Assets::VersionFile::Parse(*bytes, origin.Target().Url(versionFileName));
        if (report.announced.empty()) report.announced = std::move(version);
        else if (version != report.announced) report.announcedToOlderApps = std::move(version);
    }
}

std::vector<std::string> KeptVersions(const std::vector<std::string>& newestFirst, const std::vector<std::string>& always,
                                      int keep) {
    std::vector<std::string> kept;
    const auto add = [&](const std::string& version) {
        if (!version.empty() && std::find(kept.begin(), kept.end(), version) == kept.end()) kept.push_back(version);
    };
    for (const auto& version : always) add(version);
    for (const auto& version : newestFirst) {
        if (static_cast<int>(kept.size()) >= keep) break;
        add(version);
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
    const detail::CdnFolder folder(options.cdnDir, options.packageName);
    // The local folder's current version: its record's, and its plain version file's.
    const std::string versionFileName = Assets::VersionFile::FileName(options.packageName);
    const std::string current = folder.CurrentVersion();
    if (current.empty()) throw Engine::FileError(folder.PathOf(versionFileName), "cannot open: no such file");
    const std::string currentText = folder.VersionText().value_or("");
    const auto versions =
        detail::LocalVersions(options.cdnDir, Assets::PackageManifest::ManifestFileName(options.packageName));

    OriginClient origin(target, {.retries = options.retries});
    OriginPruneReport report;
    ReadAnnounced(origin, options.packageName, report);
    // The newest by manifest sequence, as the local prune picks them.
    report.kept = KeptVersions(folder.VersionsNewestFirst(),
                               {current, currentText, report.announced, report.announcedToOlderApps}, options.keep);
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
