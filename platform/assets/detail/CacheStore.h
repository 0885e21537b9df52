#pragma once
// The package cache on disk, inside the data folder:
//   <root>/files/<sha256>_<size>        committed files, named by content
//   <root>/temp/<sha256>_<size>.part    downloads in progress (resumed later)
//   <root>/manifests/<version>/...      downloaded manifests and their signatures
// Cache names are built from validated manifest fields only, never from network text.
// Internal to platform/assets.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/assets/PlayModeParameters.h"

namespace Assets::detail {

struct PruneResult {
    int64_t files = 0;      // committed files removed
    int64_t parts = 0;      // partial downloads removed
    int64_t manifests = 0;  // version folders of manifests removed
};

struct ScanResult {
    int64_t verified = 0;
    int64_t removed = 0;
    std::unordered_set<std::string> keys;
};

class CacheStore final {
public:
    explicit CacheStore(std::string root) : root_(std::move(root)) {}

    const std::string& Root() const { return root_; }
    std::string FilesDir() const { return root_ + "/files"; }
    std::string TempDir() const { return root_ + "/temp"; }
    std::string FilePath(std::string_view key) const { return FilesDir() + "/" + std::string(key); }
    std::string PartPath(std::string_view key) const { return TempDir() + "/" + std::string(key) + ".part"; }
    std::string ManifestDir(std::string_view version) const { return root_ + "/manifests/" + std::string(version); }

    // Creates the folders; throws std::runtime_error naming the folder.
    void CreateFolders() const;
    // Checks every committed file at `level` with up to `maxConcurrency` at once, deleting those
    // that fail. Stops early (partial result) when `cancel` is raised.
    ScanResult Scan(FileVerifyLevel level, int maxConcurrency, const std::atomic<bool>& cancel) const;

    // Removes temp files that are not partial downloads, partial downloads larger than their
    // content, and those untouched for PartMaxAgeSeconds. Scan calls it first.
    void CleanTemp() const;
    static constexpr long PartMaxAgeSeconds = 14L * 24 * 3600;

    // After an update committed: removes every committed file whose key is not in `keep` (the
    // version in use), the partial downloads of files no longer wanted (unless a writer holds
    // one), and the manifests of every other version, so the cache holds the current version plus
    // what is in flight. Kill-safe: it only deletes what nothing kept refers to, so a kill halfway
    // leaves a cache that the next prune finishes. Stops early when `cancel` is raised.
    PruneResult Prune(const std::unordered_set<std::string>& keep, const std::string& keepVersion,
                      const std::atomic<bool>& cancel);

    // "<64 hex>_<decimal size>" -> hash and size.
    static bool ParseKey(std::string_view name, std::string_view* sha256, uint64_t* size);

    // The in-memory set of verified keys, shared by loads (main thread) and downloads (workers).
    bool Has(const std::string& key) const;
    void Add(const std::string& key);
    void Remove(const std::string& key);
    void Replace(std::unordered_set<std::string> keys);

private:
    std::string root_;
    mutable std::mutex mutex_;
    std::unordered_set<std::string> keys_;
};

}  // namespace Assets::detail
