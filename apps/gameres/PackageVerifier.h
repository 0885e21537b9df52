#pragma once
// PackageVerifier: checks one package version on a CDN folder (or a built-in package folder): the
// version file, the manifest's signature under a public key, every file's size and SHA-256, and
// the patches it lists (PatchVerifier).
//
//   auto report = GameRes::PackageVerifier::Verify({.cdnDir = "cdn", .publicKeyPath = "gameres.pub"});
//   if (!report.problems.empty()) ...   // one line per problem, naming the file

#include <cstdint>
#include <string>
#include <vector>

#include "apps/gameres/WorkProgress.h"

namespace GameRes {

struct VerifyOptions {
    std::string cdnDir;
    std::string publicKeyPath;
    std::string packageName = "GameRes";
    std::string version;  // empty: the one the version file names
    WorkProgress workProgress;  // "checking files", as each manifest entry is taken up
};

struct VerifyReport {
    std::string version;
    int64_t files = 0;
    uint64_t bytes = 0;
    int64_t patches = 0;         // patch files checked (size and SHA-256)
    int64_t patchesApplied = 0;  // of those, applied to an older version's content and giving the asset
    std::vector<std::string> problems;
    bool Ok() const { return problems.empty(); }
};

class PackageVerifier final {
public:
    // Problems go into the report; only a public key file that is unreadable or no Ed25519
    // public key throws (std::runtime_error naming it).
    static VerifyReport Verify(const VerifyOptions& options);
};

}  // namespace GameRes
