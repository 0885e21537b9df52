#pragma once
// Publisher: `gameres publish CDN_FOLDER URL` — uploads the current version of a local CDN folder
// to an origin over HTTP (WebDAV PUT), in the one order that never shows a player a version whose
// files are not all there, and reads it back before it reports success.
//
//   GameRes::PublishOptions options{.cdnDir = "cdn", .url = "https://origin.example/",
//                                   .publicKeyPath = "keys/gameres.pub",
//                                   .credentials = GameRes::PublishCredentials::FromEnvironment()};
//   auto report = GameRes::Publisher::Publish(options);
//
// The order:
//   1. the local folder must verify (signature under the public key, every file's size and
//      SHA-256); nothing is sent otherwise;
//   2. the origin must not hold another manifest for this version (a version folder is
//      immutable, and edges keep its files for a year), nor a version record with a higher
//      sequence than the local one, or the same sequence for another version (devices that
//      accepted it would refuse the local record: a stale copy of the folder is refused);
//   3. the version folder (WebDAV MKCOL) and its content files. A file the origin already has
//      (HEAD, same size: names are content hashes and uploads land atomically) is skipped, one
//      that another version folder on the origin has is copied there by the origin itself
//      (WebDAV COPY, then HEAD for its size), any other is uploaded from the bytes just checked
//      against the manifest;
//   4. the manifest, then its signature;
//   5. last, every file at the CDN root (version records, the remote policy file), the version
//      file "<package>.version" after all others; a root file the origin already holds with the
//      same bytes is left alone;
//   6. the version is read back from `verifyUrl` (default: the origin; an edge to check the whole
//      path): root files and manifest byte for byte, every content file by HEAD and size. Root
//      files are asked for with "?t=<milliseconds>" and retried until `verifyTimeoutSeconds`,
//      since an edge may answer from a short-lived copy.
// Killed at any point, the origin still announces the old version, complete; a new run skips what
// is already there and goes on.
//
// Errors are std::runtime_error with a message naming the file and the origin's answer, never
// the password. One publisher per origin at a time (a CI job that does not overlap itself).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/gameres/PublishTarget.h"
#include "apps/gameres/WorkProgress.h"

namespace GameRes {

struct PublishOptions {
    std::string cdnDir;
    std::string url;  // the origin's base address; may carry user:password@
    std::string publicKeyPath;
    std::string packageName = "GameRes";
    std::string verifyUrl;  // empty: the origin
    PublishCredentials credentials;  // used when the address carries none
    bool allowInsecureHttp = false;
    int jobs = 4;  // content files in flight at once
    int retries = 3;
    double verifyTimeoutSeconds = 60;
    std::function<void(std::string_view)> progress;  // one line per step, no credentials
    // "checking files" (step 1), "sending files" (3), "reading back files" (6)
    WorkProgress workProgress;
};

struct PublishReport {
    std::string version;
    int64_t uploaded = 0;  // content files sent
    int64_t copied = 0;    // content files copied on the origin from another version folder
    int64_t skipped = 0;   // content files the origin already had
    uint64_t uploadedBytes = 0;
    std::vector<std::string> rootRecords;  // in upload order
    int64_t verifiedFiles = 0;
};

class Publisher final {
public:
    static PublishReport Publish(const PublishOptions& options);
};

}  // namespace GameRes
