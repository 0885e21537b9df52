#pragma once
// PackagePruner: removes old versions from a CDN folder (`gameres prune --keep N`).
//
//   auto report = GameRes::PackagePruner::Prune({.cdnDir = "cdn", .keep = 3});
//
// Kept: the current version (the record's), the version the plain version file names (for clients
// from before records), and the most recent others by sequence, `keep` versions in all. Removed:
// every other version folder, folders of versions newer than the current one that never became
// current (an interrupted build), what killed commands left (".<version>.partial.*",
// ".<version>.pruning.*", temporary files), and content files inside kept folders that their
// manifest does not list. Versions share files by hard links, so removing a folder never takes a
// file from a kept one.
//
// Kill-safe: a folder is first renamed to a hidden name (one atomic step, after which it is no
// version) and then deleted; the current version and its root files are never touched, so the
// folder's current version verifies whatever point a kill hits, and the next prune finishes the
// job. Refused with nothing removed: keep below 1, a folder whose current version does not read,
// and another publishing command at work on the folder. Errors are std::runtime_error.

#include <cstdint>
#include <string>
#include <vector>

namespace GameRes {

struct PruneOptions {
    std::string cdnDir;
    std::string packageName = "GameRes";
    int keep = 3;
};

struct PruneReport {
    std::vector<std::string> kept;            // by sequence, newest first
    std::vector<std::string> removedVersions;
    int64_t removedFiles = 0;                 // leftovers and unlisted files in kept folders
};

class PackagePruner final {
public:
    static PruneReport Prune(const PruneOptions& options);
};

}  // namespace GameRes
