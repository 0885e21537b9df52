#pragma once
// One asset of a package manifest: its address, the content-named file that holds it, and the
// size and SHA-256 the file must have.

#include <cstdint>
#include <string>

namespace Assets {

struct ManifestEntry {
    std::string address;   // case-sensitive, e.g. "Assets/GameRes/hotfix/hotfix_list.txt"
    std::string fileName;  // a plain file name under the version folder, e.g. "<sha256>.txt"
    uint64_t size = 0;
    std::string sha256;    // 64 lower-case hex digits

    // "<sha256>_<size>": the name of the file in the cache. Built from validated fields only, so
    // it is always a safe path segment; equal keys mean equal content across versions.
    std::string CacheKey() const { return sha256 + "_" + std::to_string(size); }
    bool operator==(const ManifestEntry&) const = default;
};

}  // namespace Assets
