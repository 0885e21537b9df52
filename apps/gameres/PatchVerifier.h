#pragma once
// PatchVerifier: checks the patches one version lists, for `gameres verify`.
//
//   auto report = GameRes::PatchVerifier::Check({.cdnDir = "cdn", .version = "v3"}, manifest);
//
// Every patch file must be in the version folder with the size and SHA-256 the manifest gives.
// When another version folder of the CDN folder still holds the old content a patch starts from
// (intact: its size and SHA-256 match), the patch is applied to it with the client's own
// PatchApplier into a temporary file outside the CDN folder, and must give the asset's content
// exactly. Patches whose old content no version folder holds any more are only checked as
// files. Nothing in the CDN folder is written.

#include <cstdint>
#include <string>
#include <vector>

#include "apps/gameres/WorkProgress.h"
#include "platform/assets/PackageManifest.h"

namespace GameRes {

struct PatchCheckInput {
    std::string cdnDir;
    std::string version;
    std::string packageName = "GameRes";
    WorkProgress workProgress = {};  // "checking patches", after each patch
};

struct PatchCheckReport {
    int64_t patches = 0;  // listed (each patch file once)
    int64_t applied = 0;  // applied to their old content and giving the new content
    std::vector<std::string> problems;  // one line per problem, naming the file
};

class PatchVerifier final {
public:
    static PatchCheckReport Check(const PatchCheckInput& input, const Assets::PackageManifest& manifest);
};

}  // namespace GameRes
