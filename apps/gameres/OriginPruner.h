#pragma once
// OriginPruner: `gameres prune CDN_FOLDER URL --keep N` — deletes old version folders from an
// origin (WebDAV DELETE), keeping the N most recent and always the ones players are sent to.
//
//   GameRes::PruneOptions options{.cdnDir = "cdn", .url = "https://origin.example/", .keep = 3,
//                                 .credentials = GameRes::PublishCredentials::FromEnvironment()};
//   auto report = GameRes::OriginPruner::Prune(options);   // report.deleted: versions removed
//
// The origin lists nothing, so the local CDN folder says which versions exist and which are the
// newest (by the time their manifest was written). Kept: the local current version, the version
// the origin's version file announces (read just before), and the newest others up to N in all.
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

namespace GameRes {

struct PruneOptions {
    std::string cdnDir;
    std::string url;  // the origin's base address; may carry user:password@
    std::string packageName = "GameRes";
    int keep = 0;  // at least 1
    PublishCredentials credentials;  // used when the address carries none
    bool allowInsecureHttp = false;
    bool dryRun = false;  // only say what would go
    int retries = 3;
    std::function<void(std::string_view)> progress;  // one line per version
};

struct PruneReport {
    std::string announced;              // what the origin's version file names ("" when none)
    std::vector<std::string> kept;      // newest first
    std::vector<std::string> deleted;   // removed (in a dry run: would be)
    std::vector<std::string> absent;    // already gone from the origin
};

class OriginPruner final {
public:
    static PruneReport Prune(const PruneOptions& options);
};

}  // namespace GameRes
