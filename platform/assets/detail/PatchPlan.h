#pragma once
// Which files of a download come as patches: for each file the device lacks, the smallest patch
// the manifest lists whose old content the device holds, verified (a committed cache entry, or
// a file of the built-in package), and that is smaller than the file itself. Computed on the
// main thread with the download set; the download workers fall back to the whole file when a
// patch cannot be used after all. Internal to platform/assets.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets/ManifestEntry.h"
#include "platform/assets/detail/CacheStore.h"
#include "platform/assets/detail/PackageState.h"

namespace Assets::detail {

struct PatchSource {
    ManifestPatch patch;
    std::string oldPath;  // the file holding the old content
    std::string oldKey;   // its cache key; "" when it is the built-in copy
    std::vector<std::string> urls;  // of the patch file, resolved when the download starts
};

// One element per element of `needed`: the patch to fetch for it, or nullopt for the whole file.
// `cache` may be null (no cache).
std::vector<std::optional<PatchSource>> PlanPatches(const std::vector<ManifestEntry>& needed,
                                                    const BuiltinPackage& builtin, const CacheStore* cache);

}  // namespace Assets::detail
