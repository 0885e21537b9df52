#pragma once
// Play-mode parameters for ResourcePackage::InitializeAsync: plain records with defaults that
// suit a shipped game.
//
//   Offline (built-in files only):
//     package->InitializeAsync(Assets::InitializeParameters::Offline());
//   Host (built-in + cache + remote roots):
//     Assets::CacheFileSystemParameters cache;
//     cache.remoteServices = myRemoteService;             // required in host mode
//     cache.fileVerifyMaxConcurrency = 32;
//     cache.fileVerifyLevel = Assets::FileVerifyLevel::Low;
//     package->InitializeAsync(Assets::InitializeParameters::Host({}, cache));
//
// Folders left empty take their defaults: the built-in package is
// "<StreamingAssetsPath>/<package>" and the cache "<PersistentDataPath>/Packages/<package>".
// A cache folder outside the data folder is refused (initialisation fails), because the manager
// never writes outside the data folder.

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/IRemoteServices.h"

namespace Assets {

// How thoroughly cached files are checked when the package initialises.
enum class FileVerifyLevel {
    Low,   // lowest: the file is present and has the size its name records (one stat per file)
    High,  // highest: the SHA-256 of the whole file matches the one its name records
};

enum class PlayMode { Offline, Host };

// The read-only copy of one package version shipped in the packaged files folder.
struct BuiltinFileSystemParameters {
    std::string rootDirectory;  // empty: "<StreamingAssetsPath>/<package>"
};

// The writable cache and the remote side (host mode only).
struct CacheFileSystemParameters {
    std::shared_ptr<IRemoteServices> remoteServices;  // required in host mode
    std::string rootDirectory;                        // empty: "<PersistentDataPath>/Packages/<package>"
    int fileVerifyMaxConcurrency = 32;                // most cached files checked at the same time
    FileVerifyLevel fileVerifyLevel = FileVerifyLevel::High;
    // The speed floor: a transfer slower than speedFloorBytesPerSecond for speedFloorSeconds in a
    // row fails as a timeout (then the next address, or a retry), so a server that drips or
    // stalls cannot hold the boot. Each file also has a time limit derived from its size: the
    // connect time, one window, and its bytes at the floor's speed. Applies to every download of
    // the package: files, manifests and the version file (which have their own time limits too).
    // speedFloorSeconds 0 turns both off.
    int speedFloorBytesPerSecond = 4096;
    int speedFloorSeconds = 30;
    int connectTimeoutSeconds = 15;
    // Also flush downloaded files to storage before they get their cache names (in batches: one
    // syncfs per 64 files or 64 MiB per worker), so a power cut cannot leave a committed file
    // whose data never reached the disk. Off by default: it costs about the disk's write time
    // (1.4 times curl's wall time in bench/assets), and without it a file damaged by a power cut is
    // still never used: initialisation drops entries of the wrong size and every load checks
    // the SHA-256 and drops a bad entry, which the next downloader fetches again. Either way
    // each file is written, closed and verified before its rename, so a killed process leaves
    // only whole, verified cache entries. Downloaded manifests follow the same choice (flushed
    // with syncWrites, else only renamed into place): a copy a power cut damaged fails its
    // signature check on the next load and is fetched again.
    bool syncWrites = false;
    // Address prefixes of the files that must never be used damaged, because a fallback would run
    // another version in their place: code, its metadata, tables and texts. Every time a
    // downloader is created (each boot), their cached copies are checked at full strength (size
    // and SHA-256) whatever fileVerifyLevel says; a damaged one is deleted, logged as a warning,
    // and downloaded by that downloader. Other files are checked when they load: a damaged one is
    // deleted and logged the same way, and the next downloader fetches it. Keep the list to small
    // files: each boot hashes them all.
    std::vector<std::string> verifyBeforeUsePrefixes;
};

struct InitializeParameters {
    PlayMode playMode = PlayMode::Offline;
    BuiltinFileSystemParameters builtinFileSystem;
    CacheFileSystemParameters cacheFileSystem;  // ignored in offline mode

    static InitializeParameters Offline(BuiltinFileSystemParameters builtin = {}) {
        return {PlayMode::Offline, std::move(builtin), {}};
    }
    static InitializeParameters Host(BuiltinFileSystemParameters builtin, CacheFileSystemParameters cache) {
        return {PlayMode::Host, std::move(builtin), std::move(cache)};
    }
};

}  // namespace Assets
