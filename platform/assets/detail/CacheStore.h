#pragma once
// The package cache on disk, inside the data folder:
//   <root>/files/<sha256>_<size>        committed files, named by content
//   <root>/files/<sha256>_<size>.part   downloads in progress (resumed later)
//   <root>/manifests/<version>/...      downloaded manifests and their signatures
// Cache names are built from validated manifest fields only, never from network text.
//
// A partial file lives beside the name it is committed to, so the commit is a rename inside one
// folder: a rename across folders takes the file system's one rename lock, which many download
// workers committing small files at once would spend their time waiting on. The scan leaves
// `.part` names out of the index; CleanPartials decides which of them stay.
// Internal to platform/assets.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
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
    std::unordered_set<std::string> partialKeys;  // keys of the partial files kept for resuming
};

class CacheStore final {
public:
    explicit CacheStore(std::string root) : root_(std::move(root)) {}

    const std::string& Root() const { return root_; }
    std::string FilesDir() const { return root_ + "/files"; }
    std::string FilePath(std::string_view key) const { return FilesDir() + "/" + std::string(key); }
    std::string PartPath(std::string_view key) const { return FilePath(key) + std::string(PartSuffix); }
    std::string ManifestDir(std::string_view version) const { return root_ + "/manifests/" + std::string(version); }

    // Creates the folders; throws std::runtime_error naming the folder.
    void CreateFolders() const;
    // Checks every committed file at `level` with up to `maxConcurrency` at once, deleting those
    // that fail. Stops early (partial result) when `cancel` is raised.
    ScanResult Scan(FileVerifyLevel level, int maxConcurrency, const std::atomic<bool>& cancel) const;

    // Removes partial downloads larger than their content, those untouched for
    // PartMaxAgeSeconds, and `.part` names that are no cache key; returns the keys of those kept.
    // Partial files of the earlier layout (a `temp` folder beside `files`) move beside their
    // final names, the rest of that folder goes. Scan calls it first.
    std::unordered_set<std::string> CleanPartials() const;
    static constexpr long PartMaxAgeSeconds = 14L * 24 * 3600;
    static constexpr std::string_view PartSuffix = ".part";
    // True for "<anything>.part": a name the scan leaves to CleanPartials.
    static bool IsPartName(std::string_view name) { return name.size() > PartSuffix.size() && name.ends_with(PartSuffix); }

    // After an update committed: removes every committed file whose key is not in `keep` (the
    // version in use), the partial downloads of files no longer wanted or already committed
    // (unless a writer holds one), and the manifests of every other version, so the cache holds the current version plus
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
    // The index after a scan: its verified keys and the partial files it kept.
    void Replace(ScanResult&& scan);
    // Whether the scan kept a partial file of `key` to resume. Asked instead of the folder, where
    // a lookup of a missing name would queue on the folder's lock behind the workers' commits;
    // partial files made since are those of large files (always named) or of another process
    // (see PartFile: two writers of a small file both commit safely).
    bool HadPartial(const std::string& key) const;
    // The keys of the verified files whose SHA-256 is one of `sha256s`, by that hash: one pass
    // over the index, for the few old contents that patches start from.
    std::unordered_map<std::string, std::string> KeysOfContents(const std::unordered_set<std::string>& sha256s) const;

private:
    std::string root_;
    mutable std::mutex mutex_;
    std::unordered_set<std::string> keys_;
    std::unordered_set<std::string> partialKeys_;
};

}  // namespace Assets::detail
