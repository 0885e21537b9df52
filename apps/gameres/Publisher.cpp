#include "apps/gameres/Publisher.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_set>

#include "apps/gameres/OriginClient.h"
#include "apps/gameres/PackageVerifier.h"
#include "apps/gameres/detail/PublishFolder.h"
#include "apps/gameres/detail/OriginWork.h"
#include "apps/gameres/detail/ToolFiles.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/PackageManifest.h"
#include "platform/assets/VersionFile.h"
#include "platform/assets/VersionRecord.h"

namespace GameRes {

namespace fs = std::filesystem;

namespace {

// The version to publish, as the local folder has it, checked before anything is sent.
struct LocalRelease {
    fs::path dir;  // the version folder
    std::string version;
    std::string manifestName;
    std::string signatureName;
    std::string manifestBytes;
    std::string signatureBytes;
    std::vector<Assets::ManifestEntry> files;  // one entry per file name, patch files included
    std::vector<std::string> otherVersions;    // local version folders, newest first
    std::vector<detail::RootRecord> roots;     // in upload order, the version file last

    std::string Path(std::string_view name) const { return version + "/" + std::string(name); }
};

LocalRelease ReadRelease(const PublishOptions& options) {
    const VerifyReport report =
        PackageVerifier::Verify({options.cdnDir, options.publicKeyPath, options.packageName, "", options.workProgress});
    if (!report.Ok()) {
        std::string problems;
        for (const auto& problem : report.problems) problems += "\n  " + problem;
        throw std::runtime_error(options.cdnDir + " does not verify, so nothing was published:" + problems);
    }
    LocalRelease release;
    release.version = report.version;
    release.dir = fs::path(options.cdnDir) / release.version;
    release.manifestName = Assets::PackageManifest::ManifestFileName(options.packageName);
    release.signatureName = Assets::PackageManifest::SignatureFileName(options.packageName);
    release.manifestBytes = detail::ReadFile((release.dir / release.manifestName).string());
    release.signatureBytes = detail::ReadFile((release.dir / release.signatureName).string());
    const auto manifest = Assets::PackageManifest::Parse(release.manifestBytes, (release.dir / release.manifestName).string());
    std::unordered_set<std::string> names;
    for (const auto& entry : manifest.Entries()) {
        if (names.insert(entry.fileName).second) release.files.push_back(entry);
        // Patch files go up like content files, before the manifest that names them.
        for (const auto& patch : entry.patches)
            if (names.insert(patch.fileName).second)
                release.files.push_back({entry.address + " (patch)", patch.fileName, patch.size, patch.sha256});
    }
    for (auto& other : detail::LocalVersions(options.cdnDir, release.manifestName))
        if (other != release.version) release.otherVersions.push_back(std::move(other));
    release.roots = detail::ReadRootRecords(options.cdnDir, Assets::VersionFile::FileName(options.packageName));
    return release;
}

void Say(const PublishOptions& options, const std::string& line) {
    if (options.progress) options.progress(line);
}

// Counts the items of one step as the threads finish them. Each report carries the number
// finished so far; two threads may report out of order, which WorkProgress allows.
struct FinishedItems {
    const WorkProgress& progress;
    std::string_view step;
    size_t total;
    std::atomic<int64_t> done{0};

    void One() {
        const int64_t now = done.fetch_add(1, std::memory_order_relaxed) + 1;
        if (progress) progress(step, now, static_cast<int64_t>(total));
    }
};

// True when the origin has `path` with `size` bytes; false when it has not or has another size
// (then it is replaced: uploads land atomically, so a wrong size was never one of ours).
bool HasFile(OriginClient& origin, const std::string& path, uint64_t size) {
    const auto head = origin.Head(path);
    if (head.status == 200) return head.contentLength == static_cast<int64_t>(size);
    if (head.status == 404) return false;
    throw std::runtime_error(origin.Target().Url(path) + ": cannot tell whether the origin has it: " + Describe(head));
}

// A published version folder never changes: edges keep its files for a year. The origin may
// hold this version's manifest and signature from an earlier, interrupted run, but only the same.
void RequireSameVersionFolder(OriginClient& origin, const LocalRelease& release) {
    const std::pair<const std::string&, const std::string&> files[] = {
        {release.manifestName, release.manifestBytes}, {release.signatureName, release.signatureBytes}};
    for (const auto& [name, local] : files) {
        const std::string url = origin.Target().Url(release.Path(name));
        const auto answer = origin.Get(release.Path(name), local.size() + 1);
        if (answer.status == 404) continue;
        if (answer.status != 200) throw std::runtime_error(url + ": cannot read: " + Describe(answer));
        if (answer.truncated || answer.body != local)
            throw std::runtime_error(url + ": the origin already holds another " + name + " for version " +
                                     release.version + "; a published version never changes, so publish under a new version");
    }
}

// Devices refuse a record with a lower sequence than one they accepted, and one that gives an
// accepted sequence to another version: replacing the origin's record with such a one (a publish
// from a stale copy of the folder, or from another folder) would leave every device that booted
// since stuck on the origin's version. A record the origin holds that does not parse is replaced.
void RequireNotOlderThanOrigin(OriginClient& origin, const LocalRelease& release, const std::string& recordName) {
    const auto local = std::find_if(release.roots.begin(), release.roots.end(),
                                    [&](const detail::RootRecord& root) { return root.name == recordName; });
    if (local == release.roots.end()) return;
    const std::string url = origin.Target().Url(recordName);
    const auto answer = origin.Get(detail::PastCaches(recordName), Assets::VersionRecord::MaxFileBytes);
    if (answer.status == 404) return;
    if (answer.status != 200) throw std::runtime_error(url + ": cannot read: " + Describe(answer));
    std::optional<Assets::VersionRecord> announced;
    try {
        if (!answer.truncated) announced = Assets::VersionRecord::Parse(answer.body, url);
    } catch (const std::exception&) {
        return;
    }
    if (!announced) return;
    const auto ours = Assets::VersionRecord::Parse(local->bytes, (release.dir.parent_path() / recordName).string());
    if (announced->package != ours.package) return;
    if (announced->sequence > ours.sequence || (announced->sequence == ours.sequence && announced->version != ours.version))
        throw std::runtime_error(url + ": the origin announces version " + announced->version + " with sequence " +
                                 std::to_string(announced->sequence) + ", but " +
                                 (release.dir.parent_path() / recordName).string() + " has version " + ours.version +
                                 " with sequence " + std::to_string(ours.sequence) +
                                 "; devices that accepted the origin's record would refuse this one, so nothing was "
                                 "published (publish from the folder that made the origin's record, or re-announce "
                                 "with gameres refresh or rollback there)");
}

// Copies the file on the origin from another version folder that has it. False when none does,
// or the copy did not work out (then the file is uploaded; an origin that does not copy at all
// is not asked again).
bool CopyOnOrigin(OriginClient& origin, const LocalRelease& release, const Assets::ManifestEntry& entry,
                  std::atomic<bool>& copyWorks) {
    int tried = 0;
    for (const auto& other : release.otherVersions) {
        if (tried == 2 || !copyWorks.load(std::memory_order_relaxed)) break;
        std::error_code ec;
        if (!fs::is_regular_file(release.dir.parent_path() / other / entry.fileName, ec)) continue;
        ++tried;
        const std::string source = other + "/" + entry.fileName;
        if (!HasFile(origin, source, entry.size)) continue;
        const auto copy = origin.Copy(source, release.Path(entry.fileName));
        if (copy.status == 201 || copy.status == 204) return HasFile(origin, release.Path(entry.fileName), entry.size);
        if (copy.status == 403 || copy.status == 405 || copy.status == 409 || copy.status == 501)
            copyWorks.store(false, std::memory_order_relaxed);
        return false;
    }
    return false;
}

struct ContentTotals {
    std::atomic<int64_t> uploaded{0}, copied{0}, skipped{0};
    std::atomic<uint64_t> bytes{0};
};

void PublishContentFile(OriginClient& origin, const LocalRelease& release, const Assets::ManifestEntry& entry,
                        std::atomic<bool>& copyWorks, ContentTotals& totals) {
    const std::string path = release.Path(entry.fileName);
    if (HasFile(origin, path, entry.size)) {
        totals.skipped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (CopyOnOrigin(origin, release, entry, copyWorks)) {
        totals.copied.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // The bytes sent are the bytes checked here, so the origin gets what the manifest signs.
    const std::string local = (release.dir / entry.fileName).string();
    const std::string bytes = detail::ReadFile(local);
    if (bytes.size() != entry.size || Assets::Sha256::OfBytes(bytes) != entry.sha256)
        throw std::runtime_error(local + ": changed since it was verified");
    detail::RequireWritten(origin.Put(path, bytes), origin.Target().Url(path));
    totals.uploaded.fetch_add(1, std::memory_order_relaxed);
    totals.bytes.fetch_add(bytes.size(), std::memory_order_relaxed);
}

// Uploads `bytes` to `path` unless the origin already holds exactly them.
void UploadIfChanged(OriginClient& origin, const std::string& path, const std::string& bytes) {
    const auto current = origin.Get(path, bytes.size() + 1);
    if (current.status == 200 && !current.truncated && current.body == bytes) return;
    if (current.status != 200 && current.status != 404)
        throw std::runtime_error(origin.Target().Url(path) + ": cannot read: " + Describe(current));
    detail::RequireWritten(origin.Put(path, bytes), origin.Target().Url(path));
}

// Waits until `path` (asked for past any cache) reads back as `bytes`, or the deadline passes.
void AwaitSame(OriginClient& reader, const std::string& path, const std::string& bytes, bool pastCaches,
               std::chrono::steady_clock::time_point deadline) {
    while (true) {
        const std::string asked = pastCaches ? detail::PastCaches(path) : path;
        const auto answer = reader.Get(asked, bytes.size() + 1);
        if (answer.status == 200 && !answer.truncated && answer.body == bytes) return;
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error(reader.Target().Url(path) + ": reads back " +
                                     (answer.status == 200 ? std::string("other bytes") : Describe(answer)) +
                                     " after publishing");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

int64_t VerifyPublished(const PublishOptions& options, const PublishTarget& reader, const OriginSettings& settings,
                        const LocalRelease& release) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int64_t>(options.verifyTimeoutSeconds * 1000));
    OriginClient client(reader, settings);
    FinishedItems read{options.workProgress, "reading back files", release.files.size()};
    for (const auto& root : release.roots) AwaitSame(client, root.name, root.bytes, true, deadline);
    AwaitSame(client, release.Path(release.manifestName), release.manifestBytes, false, deadline);
    AwaitSame(client, release.Path(release.signatureName), release.signatureBytes, false, deadline);
    detail::ForEachOnOrigin(release.files.size(), options.jobs, reader, settings, [&](OriginClient& c, size_t i) {
        const auto& entry = release.files[i];
        const auto head = c.Head(release.Path(entry.fileName));
        if (head.status != 200 || head.contentLength != static_cast<int64_t>(entry.size))
            throw std::runtime_error(reader.Url(release.Path(entry.fileName)) + ": after publishing the reader sees " +
                                     (head.status == 200 ? std::to_string(head.contentLength) + " bytes, not " +
                                                               std::to_string(entry.size)
                                                         : Describe(head)));
        read.One();
    });
    return static_cast<int64_t>(release.files.size());
}

}  // namespace

PublishReport Publisher::Publish(const PublishOptions& options) {
    if (options.jobs < 1 || options.jobs > 64) throw std::runtime_error("--jobs takes 1 to 64");
    const PublishTarget target = PublishTarget::Parse(options.url, options.credentials);
    target.CheckTransport(options.allowInsecureHttp);
    const PublishTarget reader = options.verifyUrl.empty() ? target : PublishTarget::Parse(options.verifyUrl);
    const OriginSettings settings{.retries = options.retries};
    const LocalRelease release = ReadRelease(options);
    Say(options, "publishing " + options.packageName + " version " + release.version + " (" +
                     std::to_string(release.files.size()) + " files) to " + target.Shown());

    OriginClient origin(target, settings);
    RequireNotOlderThanOrigin(origin, release, Assets::VersionRecord::FileName(options.packageName));
    RequireSameVersionFolder(origin, release);
    // The folder first, for the copies (an upload creates the folders it needs by itself). 405:
    // it exists already.
    const auto folder = origin.MakeFolder(release.version + "/");
    if (folder.status != 405) detail::RequireWritten(folder, target.Url(release.version + "/"));
    ContentTotals totals;
    std::atomic<bool> copyWorks{true};
    FinishedItems sent{options.workProgress, "sending files", release.files.size()};
    detail::ForEachOnOrigin(release.files.size(), options.jobs, target, settings, [&](OriginClient& client, size_t i) {
        PublishContentFile(client, release, release.files[i], copyWorks, totals);
        sent.One();
    });
    PublishReport report;
    report.version = release.version;
    report.uploaded = totals.uploaded;
    report.copied = totals.copied;
    report.skipped = totals.skipped;
    report.uploadedBytes = totals.bytes;
    Say(options, "content: " + std::to_string(report.uploaded) + " uploaded (" + std::to_string(report.uploadedBytes) +
                     " bytes), " + std::to_string(report.copied) + " copied on the origin, " +
                     std::to_string(report.skipped) + " already there");

    UploadIfChanged(origin, release.Path(release.manifestName), release.manifestBytes);
    UploadIfChanged(origin, release.Path(release.signatureName), release.signatureBytes);
    // Last: from here on clients switch to the new version, and all of it is in place.
    for (const auto& root : release.roots) {
        UploadIfChanged(origin, root.name, root.bytes);
        report.rootRecords.push_back(root.name);
    }
    Say(options, "announced version " + release.version + "; reading it back from " + reader.Shown());
    report.verifiedFiles = VerifyPublished(options, reader, settings, release);
    return report;
}

}  // namespace GameRes
