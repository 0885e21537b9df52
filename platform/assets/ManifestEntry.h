#pragma once
// One asset of a package manifest: its address, the content-named file that holds it, the size
// and SHA-256 the file must have, and the patches that make it from older contents.

#include <cstdint>
#include <string>
#include <vector>

namespace Assets {

// A patch (see PatchFormat) that turns the old content with SHA-256 `from` into the asset's
// content. The patch itself is a content-named file like the assets, with its own size and hash.
struct ManifestPatch {
    std::string from;      // SHA-256 of the old content, 64 lower-case hex digits
    std::string fileName;  // a plain file name under the version folder, e.g. "<sha256>.patch"
    uint64_t size = 0;
    std::string sha256;

    // "<sha256>_<size>" of the patch file: the name of its partial download in the cache.
    std::string CacheKey() const { return sha256 + "_" + std::to_string(size); }
    bool operator==(const ManifestPatch&) const = default;
};

struct ManifestEntry {
    std::string address;   // case-sensitive, e.g. "Assets/GameRes/hotfix/hotfix_list.txt"
    std::string fileName;  // a plain file name under the version folder, e.g. "<sha256>.txt"
    uint64_t size = 0;
    std::string sha256;    // 64 lower-case hex digits
    std::vector<ManifestPatch> patches = {};  // at most one per old content; none for most assets

    // "<sha256>_<size>": the name of the file in the cache. Built from validated fields only, so
    // it is always a safe path segment; equal keys mean equal content across versions.
    std::string CacheKey() const { return sha256 + "_" + std::to_string(size); }
    bool operator==(const ManifestEntry&) const = default;
};

}  // namespace Assets
