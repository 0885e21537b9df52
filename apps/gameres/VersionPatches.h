#pragma once
// VersionPatches: the patches of a version being built, for `gameres build --patch-from N`.
//
//   auto previous = VersionPatches::PreviousVersions(cdnDir, "GameRes", 2);  // newest first
//   auto made = VersionPatches::Make({.cdnDir = cdnDir, .stageDir = stage, .previousVersions = previous},
//                                    entries);   // entries gain their `patches`
//
// For every asset whose content differs from the content the same address had in a previous
// version, a patch from that older content is made with PatchBuilder into the stage folder (the
// version folder being assembled) and listed in the asset's entry. Each old content is patched
// from once however many versions or addresses had it, at most
// Assets::PatchFormat::MaxPatchesPerAsset times per asset. An old file is used only when its
// size and SHA-256 still match its version's manifest: a damaged older version is skipped with a
// note, never patched from. Old manifests are read as the tool wrote them; their signatures
// were checked when they were built, and every patch is checked by applying it (PatchBuilder).
//
// Time: about a second per 64 MiB asset and previous version; unchanged assets cost nothing.
// Errors (an unreadable file, a full disk) are std::runtime_error naming the file.

#include <cstdint>
#include <string>
#include <vector>

#include "apps/gameres/WorkProgress.h"
#include "platform/assets/ManifestEntry.h"

namespace GameRes {

struct VersionPatchesInput {
    std::string cdnDir;
    std::string stageDir;  // where the patch files go, beside the new content files
    std::vector<std::string> previousVersions;
    std::string packageName = "GameRes";
    WorkProgress workProgress = {};  // "making patches", after each changed asset
};

struct VersionPatchesResult {
    std::vector<std::string> fromVersions;  // the previous versions looked at, newest first
    int64_t made = 0;         // patch files written
    int64_t dropped = 0;      // patches not worth keeping (PatchBuilder::MaxShareOfNewFile)
    uint64_t patchBytes = 0;  // of the patches made
    std::vector<std::string> notes;  // old contents that were skipped, and why
};

class VersionPatches final {
public:
    // The `count` versions of `cdnDir` devices most likely hold, without `except`: the current one,
    // then the others by their manifest's sequence, newest first.
    static std::vector<std::string> PreviousVersions(const std::string& cdnDir, const std::string& packageName, int count,
                                                     const std::string& except = "");
    // Adds the patches to `entries` (the new version's, whose files are in stageDir).
    static VersionPatchesResult Make(const VersionPatchesInput& input, std::vector<Assets::ManifestEntry>& entries);
};

}  // namespace GameRes
