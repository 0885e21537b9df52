#pragma once
// PackageVerifier: checks a CDN folder (or a built-in package folder) the way a client with the
// given trust would: the current version record (trusted signer after the folder's rotations, not
// expired, naming exactly the manifest of its version), or for a folder from before records and for
// an explicit version the manifest's detached signature; then every file's size and SHA-256, and
// the patches the version lists (PatchVerifier).
//
//   auto report = GameRes::PackageVerifier::Verify({.cdnDir = "cdn", .publicKeyPath = "gameres.pub"});
//   if (!report.problems.empty()) ...   // one line per problem, naming the file
//
// `publicKeyPath` is the app's trust: a PEM public key (gameres.pub) or a trust root file
// (GameRes.trust, as `gameres trust` writes it).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apps/gameres/WorkProgress.h"

namespace GameRes {

struct VerifyOptions {
    std::string cdnDir;
    std::string publicKeyPath;
    std::string packageName = "GameRes";
    std::string version;  // empty: the current one (the record's; before records, the version file's)
    WorkProgress workProgress;  // "checking files", as each manifest entry is taken up
};

struct VerifyReport {
    std::string version;
    uint64_t sequence = 0;  // of the record (0: checked without one)
    std::optional<int64_t> expires;
    std::string signer;     // key id of the record's signer
    int64_t files = 0;
    uint64_t bytes = 0;
    int64_t patches = 0;         // patch files checked (size and SHA-256)
    int64_t patchesApplied = 0;  // of those, applied to another version's content and giving the asset
    std::vector<std::string> problems;
    std::vector<std::string> notes;  // worth knowing, but clients still accept the version
    bool Ok() const { return problems.empty(); }
};

class PackageVerifier final {
public:
    // Problems go into the report; only an unreadable trust file throws (std::runtime_error).
    static VerifyReport Verify(const VerifyOptions& options);
};

}  // namespace GameRes
