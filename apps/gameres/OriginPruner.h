#pragma once
// OriginPruner: `gameres prune CDN_FOLDER URL --keep N` (without URL, PackagePruner prunes the folder itself) — deletes old version folders from an
// origin (WebDAV DELETE), keeping the N most recent and always the ones players are sent to.
//
//   GameRes::OriginPruneOptions options{.cdnDir = "cdn", .url = "https://origin.example/", .keep = 3,
//                                 .credentials = GameRes::PublishCredentials::FromEnvironment()};
//   auto report = GameRes::OriginPruner::Prune(options);   // report.deleted: versions removed
//
// The origin lists nothing, so the local CDN folder says which versions exist and which are the
// newest (by their manifests' sequence). Kept: the local current version (its record's and its
// version file's), the versions the origin announces (read just before: its signed record's, which
// apps act on, and its version file's, for apps from before records; they differ after a publish
// stopped between the two), and the newest others up to N in all.
// Each other version is deleted manifest first, then signature, then the whole folder, so a half
// deleted version can never be loaded. On the origin every version folder holds its own copies
// of the files it lists, so deleting one never takes a file from another.
//
// Run it some time after a publish (players that read the old version file a moment before may
// still be fetching that version), and before pruning the local folder, which it reads. Versions
// the local folder no longer knows are left on the origin. Errors are std::runtime_error naming
// the address and the answer, never the password.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/gameres/PublishTarget.h"
#include "apps/gameres/WorkProgress.h"

namespace GameRes {

struct OriginPruneOptions {
    std::string cdnDir;
    std::string url;  // the origin's base address; may carry user:password@
    std::string packageName = "GameRes";
    int keep = 0;  // at least 1
    PublishCredentials credentials;  // used when the address carries none
    bool allowInsecureHttp = false;
    bool dryRun = false;  // only say what would go
    int retries = 3;
    std::function<void(std::string_view)> progress;  // one line per version
    WorkProgress workProgress;  // "deleting versions" ("looking up versions" in a dry run)
};

struct OriginPruneReport {
    std::string announced;              // what the origin's record names (else its version file; "" when none)
    std::string announcedToOlderApps;   // what its version file names, when that is another version
    std::vector<std::string> kept;      // newest first
    std::vector<std::string> deleted;   // removed (in a dry run: would be)
    std::vector<std::string> absent;    // already gone from the origin
};

class OriginPruner final {
public:
    static OriginPruneReport Prune(const OriginPruneOptions& options);
};

}  // namespace GameRes
