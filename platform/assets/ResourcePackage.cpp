#include "platform/assets/ResourcePackage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <tuple>
#include <unordered_set>

#include "platform/assets/FreshnessState.h"
#include "platform/assets/RotationChain.h"
#include "platform/assets/RawBytesAsset.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/VersionFile.h"
#include "platform/assets/detail/AssetParser.h"
#include "platform/assets/detail/DownloadJob.h"
#include "platform/assets/detail/FileIo.h"
#include "platform/assets/detail/PackageLoading.h"
#include "platform/assets/detail/PackageState.h"
#include "platform/assets/detail/VersionRequest.h"
#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"

namespace Assets {

using detail::OperationAccess;
using detail::PackageState;
using detail::ManifestRequest;

namespace {

// Typed assets reference others (a list names materials, a material its shader); deeper chains,
// and cycles, end here as absent references.
constexpr int MaxReferenceDepth = 4;

// Addresses of a file that lies beside the version file at the CDN roots (the version record,
// the rotation file): the version file's addresses with the name replaced, so they stay at the
// roots whatever the service does with a version folder. A service that does not end its
// addresses with the file name is asked for the file itself.
std::vector<std::string> RootFileUrls(IRemoteServices& remote, const std::string& versionFile, const std::string& fileName) {
    std::vector<std::string> urls = remote.GetRemoteUrls(versionFile);
    for (auto& url : urls) {
        if (!url.ends_with("/" + versionFile)) return remote.GetRemoteUrls(fileName);
        url.replace(url.size() - versionFile.size(), versionFile.size(), fileName);
    }
    return urls;
}

// Where the package's accepted sequence and rotations are kept (in the data folder).
std::string FreshnessPath(const PackageState& state) {
    return FreshnessState::PathIn(Engine::Application::PersistentDataPath(), state.name);
}

std::string WithTimeValue(const std::string& url) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return url + (url.find('?') == std::string::npos ? "?t=" : "&t=") + std::to_string(ms);
}

}  // namespace

ResourcePackage::ResourcePackage(std::string name) : state_(std::make_shared<PackageState>(std::move(name))) {}

ResourcePackage::~ResourcePackage() { Invalidate(); }

void ResourcePackage::Invalidate() { state_->Invalidate(); }

const std::string& ResourcePackage::PackageName() const { return state_->name; }
bool ResourcePackage::IsValid() const { return state_->valid.load(); }
PlayMode ResourcePackage::GetPlayMode() const { return state_->mode; }
bool ResourcePackage::IsInitialized() const { return state_->initialized; }

std::string ResourcePackage::GetPackageVersion() const { return state_->active ? state_->active->Version() : ""; }
std::shared_ptr<const PackageManifest> ResourcePackage::ActiveManifest() const { return state_->active; }

namespace {

void RequireValid(const PackageState& state) {
    if (!state.valid)
        throw Engine::InvalidOperationError("The package " + state.name +
                                            " is no longer valid (the package manager was destroyed).");
}

void RequireInitialized(const PackageState& state) {
    RequireValid(state);
    if (!state.initialized) throw Engine::InvalidOperationError("The package " + state.name + " is not initialised.");
}

// The usual failure: the operation fails with the error's text.
struct FailWithError {
    template <class Op>
    void operator()(std::string error, Op& op) const {
        OperationAccess::Fail(op, std::move(error));
    }
};

// Completes `op` on the main thread with the outcome of `work`, run on a background thread:
// `apply(result, op)` when it returned, `fail(error, op)` when it threw or no thread could be
// started for it. Neither runs once the package was invalidated (that failed the operation).
template <class Op, class Work, class Apply, class Fail = FailWithError>
void RunAsync(const std::shared_ptr<PackageState>& state, const std::shared_ptr<Op>& op, Work work, Apply apply,
              Fail fail = {}) {
    using Result = decltype(work());
    auto complete = [state, op, apply = std::move(apply), fail = std::move(fail)](Result result,
                                                                                   std::string error) mutable {
        if (!state->valid || op->IsDone()) return;  // invalidated: already failed
        if (error.empty()) apply(std::move(result), *op);
        else fail(std::move(error), *op);
    };
    auto post = [](auto done, Result result, std::string error) {
        Engine::MainThread::Post([done = std::move(done), result = std::move(result), error = std::move(error)]() mutable {
            done(std::move(result), std::move(error));
        });
    };
    try {
        state->background.Run([work = std::move(work), complete, post]() mutable {
            std::string error;
            Result result{};
            try {
                result = work();
            } catch (const std::exception& e) {
                error = e.what();
            }
            post(std::move(complete), std::move(result), std::move(error));
        });
    } catch (const std::exception& e) {
        // No thread for the work: the operation fails in a coming frame, like any other failure.
        post(std::move(complete), Result{}, std::string("cannot start a background thread: ") + e.what());
    }
}

// What an initialisation reads and where it keeps the cache, resolved on the main thread, where
// the application's settings live.
struct InitializePlan {
    std::string name;
    std::string builtinRoot;
    std::string cacheRoot;  // host mode only
    std::string dataFolder;
    bool host = false;
    FileVerifyLevel level = FileVerifyLevel::High;
    int verifyConcurrency = 1;
};

struct InitializeResult {
    std::shared_ptr<const detail::BuiltinPackage> builtin;
    std::shared_ptr<detail::CacheStore> cache;
    int64_t verified = 0;
    int64_t removed = 0;
};

InitializePlan PlanInitialize(const PackageState& state, const InitializeParameters& parameters) {
    InitializePlan plan;
    plan.name = state.name;
    plan.host = parameters.playMode == PlayMode::Host;
    plan.builtinRoot = parameters.builtinFileSystem.rootDirectory.empty()
                           ? Engine::Application::StreamingAssetsPath() + "/" + state.name
                           : parameters.builtinFileSystem.rootDirectory;
    plan.dataFolder = Engine::Application::PersistentDataPath();
    if (plan.host)
        plan.cacheRoot = parameters.cacheFileSystem.rootDirectory.empty() ? plan.dataFolder + "/Packages/" + state.name
                                                                          : parameters.cacheFileSystem.rootDirectory;
    plan.level = parameters.cacheFileSystem.fileVerifyLevel;
    plan.verifyConcurrency = parameters.cacheFileSystem.fileVerifyMaxConcurrency;
    return plan;
}

// Background thread: the built-in package and, in host mode, the cache with its entries checked.
std::shared_ptr<InitializeResult> Initialize(const InitializePlan& plan, const std::atomic<bool>& cancelled) {
    auto result = std::make_shared<InitializeResult>();
    result->builtin = detail::LoadBuiltin(plan.builtinRoot, plan.name);
    if (!plan.host) return result;
    if (!detail::IsInsideFolder(plan.cacheRoot, plan.dataFolder))
        throw std::runtime_error(plan.cacheRoot + ": the cache folder must be inside the data folder " + plan.dataFolder);
    result->cache = std::make_shared<detail::CacheStore>(plan.cacheRoot);
    result->cache->CreateFolders();
    auto scan = result->cache->Scan(plan.level, plan.verifyConcurrency, cancelled);
    result->verified = scan.verified;
    result->removed = scan.removed;
    result->cache->Replace(std::move(scan));
    return result;
}

}  // namespace

std::shared_ptr<InitializePackageOperation> ResourcePackage::InitializeAsync(const InitializeParameters& parameters) {
    auto& state = *state_;
    RequireValid(state);
    if (state.initializing)
        throw Engine::InvalidOperationError("The package " + state.name + " is already initialising.");
    if (state.initialized) throw Engine::InvalidOperationError("The package " + state.name + " is already initialised.");
    const bool host = parameters.playMode == PlayMode::Host;
    if (host && !parameters.cacheFileSystem.remoteServices)
        throw Engine::ArgumentError("Host play mode needs remote services.", "parameters");

    auto op = std::shared_ptr<InitializePackageOperation>(new InitializePackageOperation());
    state.Track(op);
    OperationAccess::SetProcessing(*op);
    state.initializing = true;
    state.mode = parameters.playMode;
    state.cacheParameters = host ? parameters.cacheFileSystem : CacheFileSystemParameters{};

    auto statePtr = state_;
    RunAsync(
        state_, op, [plan = PlanInitialize(state, parameters), statePtr] { return Initialize(plan, statePtr->cancelled); },
        [statePtr](std::shared_ptr<InitializeResult> result, InitializePackageOperation& done) {
            statePtr->initializing = false;
            statePtr->builtin = result->builtin;
            statePtr->cache = result->cache;
            statePtr->initialized = true;
            done.verified_ = result->verified;
            done.removed_ = result->removed;
            OperationAccess::Succeed(done);
        },
        [statePtr](std::string error, InitializePackageOperation& done) {
            statePtr->initializing = false;  // a later InitializeAsync may try again
            OperationAccess::Fail(done, "Cannot initialise the package " + statePtr->name + ": " + error);
        });
    return op;
}

std::shared_ptr<RequestPackageVersionOperation> ResourcePackage::RequestPackageVersionAsync(bool appendTimeTicks,
                                                                                           int timeoutSeconds) {
    auto& state = *state_;
    RequireInitialized(state);
    auto op = std::shared_ptr<RequestPackageVersionOperation>(new RequestPackageVersionOperation());
    state.Track(op);
    OperationAccess::SetProcessing(*op);
    const std::string fileName = VersionFile::FileName(state.name);
    auto apply = [](std::string version, RequestPackageVersionOperation& done) {
        done.version_ = std::move(version);
        OperationAccess::Succeed(done);
    };
    if (state.mode == PlayMode::Offline) {
        auto builtin = state.builtin;
        RunAsync(state_, op, [builtin, fileName]() -> std::string {
            if (!builtin->version)
                throw std::runtime_error(builtin->root + "/" + fileName + ": no built-in version file");
            return *builtin->version;
        }, apply);
        return op;
    }
    state.verified.reset();  // a failed request leaves no record for a manifest load to lean on
    detail::VersionRequest request;
    request.name = state.name;
    request.builtin = state.builtin;
    auto& remote = *state.cacheParameters.remoteServices;
    request.recordUrls = RootFileUrls(remote, fileName, VersionRecord::FileName(state.name));
    request.rotationUrls = RootFileUrls(remote, fileName, RotationChain::FileName(state.name));
    if (appendTimeTicks) {
        for (auto& url : request.recordUrls) url = WithTimeValue(url);
        for (auto& url : request.rotationUrls) url = WithTimeValue(url);
    }
    request.freshnessPath = FreshnessPath(state);
    request.timeoutSeconds = timeoutSeconds;
    request.transfer = state.Transfer();
    auto statePtr = state_;
    RunAsync(state_, op, [request] { return detail::RequestVersion(request); },
             [statePtr](std::shared_ptr<const detail::VerifiedRecord> verified, RequestPackageVersionOperation& done) {
                 done.version_ = verified->record.version;
                 statePtr->verified = std::move(verified);
                 OperationAccess::Succeed(done);
             });
    return op;
}

std::shared_ptr<LoadPackageManifestOperation> ResourcePackage::LoadPackageManifestAsync(const std::string& packageVersion,
                                                                                       int timeoutSeconds) {
    auto& state = *state_;
    RequireInitialized(state);
    auto op = std::shared_ptr<LoadPackageManifestOperation>(new LoadPackageManifestOperation());
    state.Track(op);
    OperationAccess::SetProcessing(*op);

    ManifestRequest request;
    request.name = state.name;
    request.version = packageVersion;
    request.builtin = state.builtin;
    request.cache = state.cache;
    request.timeoutSeconds = timeoutSeconds;
    request.transfer = state.Transfer();
    request.cacheDurability =
        state.cacheParameters.syncWrites ? Engine::FileDurability::Flushed : Engine::FileDurability::Unflushed;
    const bool validVersion = VersionFile::IsValidVersion(packageVersion);
    if (state.mode == PlayMode::Host) {
        request.freshnessPath = FreshnessPath(state);
        if (state.verified && state.verified->record.version == packageVersion) request.verified = state.verified;
    }
    if (validVersion && state.mode == PlayMode::Host) {
        auto& remote = *state.cacheParameters.remoteServices;
        request.manifestUrls = remote.GetRemoteUrls(PackageManifest::ManifestFileName(state.name));
        request.signatureUrls = remote.GetRemoteUrls(PackageManifest::SignatureFileName(state.name));
    }
    auto statePtr = state_;
    RunAsync(state_, op, [request, validVersion]() -> std::shared_ptr<const PackageManifest> {
        if (!validVersion)
            throw std::runtime_error("invalid package version \"" + request.version.substr(0, 64) +
                                     "\" (1 to 64 letters, digits, '.', '_' or '-')");
        return detail::LoadManifest(request);
    }, [statePtr](std::shared_ptr<const PackageManifest> manifest, LoadPackageManifestOperation& done) {
        if (manifest != statePtr->active) statePtr->activeGeneration.fetch_add(1, std::memory_order_relaxed);
        statePtr->active = std::move(manifest);
        OperationAccess::Succeed(done);
    });
    return op;
}

namespace {

// Why a file of `size` bytes is not the file `entry` names; "" when the size is right.
std::string SizeProblem(const ManifestEntry& entry, uint64_t size) {
    if (size == entry.size) return {};
    return "size " + std::to_string(size) + " instead of " + std::to_string(entry.size);
}

// Why a file with SHA-256 `digest` is not the file `entry` names; "" when it is.
std::string DigestProblem(const ManifestEntry& entry, const std::string& digest) {
    if (digest == entry.sha256) return {};
    return "SHA-256 " + digest + " instead of " + entry.sha256;
}

// Why `bytes` (nullopt: no file) are not the file `entry` names; "" when they are.
std::string ContentProblem(const ManifestEntry& entry, const std::optional<std::string>& bytes) {
    if (!bytes) return "the file is missing";
    if (std::string problem = SizeProblem(entry, bytes->size()); !problem.empty()) return problem;
    return DigestProblem(entry, Sha256::OfBytes(*bytes));
}

// The file at `path` as the check of `entry` reads it: its bytes, or nullopt with `problem` set.
std::optional<std::string> ReadChecked(const std::string& path, const ManifestEntry& entry, std::string& problem) {
    std::optional<std::string> bytes;
    try {
        bytes = Engine::Files::ReadIfExists(path, entry.size);
    } catch (const std::exception& e) {
        problem = e.what();  // larger than the manifest size, unreadable, not a regular file
        return std::nullopt;
    }
    problem = ContentProblem(entry, bytes);
    if (!problem.empty()) return std::nullopt;
    return bytes;
}

// The file at `path` open and checked as `entry`, through the descriptor that is returned; or
// nullopt with `problem` set. O_NOFOLLOW: a symbolic link is not followed to another file;
// O_NONBLOCK: a FIFO in the file's place fails as no regular file instead of hanging the open.
std::optional<ResourcePackage::CheckedFile> OpenChecked(const std::string& path, const ManifestEntry& entry,
                                                         std::string& problem) {
    Engine::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file) {
        problem = errno == ENOENT || errno == ENOTDIR ? "the file is missing" : "cannot open: " + Engine::Files::ErrnoText(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "not a regular file";
        return std::nullopt;
    }
    if (problem = SizeProblem(entry, static_cast<uint64_t>(st.st_size)); !problem.empty()) return std::nullopt;
    Sha256 hasher;
    std::vector<unsigned char> piece(static_cast<size_t>(std::min<uint64_t>(entry.size, 1 << 16)));
    for (uint64_t offset = 0; offset < entry.size;) {
        const ssize_t got = ::pread(file.get(), piece.data(), piece.size(), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            problem = got < 0 ? "cannot read: " + Engine::Files::ErrnoText(errno) : "the file shrank while it was read";
            return std::nullopt;
        }
        hasher.Update(piece.data(), static_cast<size_t>(got));
        offset += static_cast<uint64_t>(got);
    }
    if (problem = DigestProblem(entry, hasher.FinishHex()); !problem.empty()) return std::nullopt;
    return ResourcePackage::CheckedFile{std::move(file), path};
}

// A cached file that failed its check goes: deleted, out of the index (so the next downloader
// fetches it again), and said as a warning with the reason, because a session that silently went
// on without it could mix versions (an older built-in copy, a fallback of the game's own).
void DropDamaged(const PackageState& state, const ManifestEntry& entry, const std::string& path,
                 const std::string& problem) {
    ::unlink(path.c_str());
    state.cache->Remove(entry.CacheKey());
    Engine::Log::Warning("[ResourcePackage] " + entry.address + ": the cached file " + path + " failed its check (" +
                         problem + "); deleted, the next download fetches it again");
}

bool VerifiedBeforeUse(const CacheFileSystemParameters& parameters, const std::string& address) {
    for (const auto& prefix : parameters.verifyBeforeUsePrefixes)
        if (address.starts_with(prefix)) return true;
    return false;
}

// True when the cached copy of `entry` passes the full check (size and SHA-256); a damaged one is
// dropped, so that the download set takes it in again.
bool CachedCopyIsWhole(const PackageState& state, const ManifestEntry& entry) {
    const std::string path = state.cache->FilePath(entry.CacheKey());
    std::string problem;
    try {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) problem = "the file is missing";
        else if (static_cast<uint64_t>(st.st_size) != entry.size)
            problem = "size " + std::to_string(st.st_size) + " instead of " + std::to_string(entry.size);
        else if (const std::string digest = Sha256::OfFile(path); digest != entry.sha256)
            problem = "SHA-256 " + digest + " instead of " + entry.sha256;
    } catch (const std::exception& e) {
        problem = e.what();
    }
    if (problem.empty()) return true;
    DropDamaged(state, entry, path, problem);
    return false;
}

// The version in use is complete on the device: prunes the cache down to it on a background
// thread. Best effort: without a thread the next completed download prunes.
void StartPrune(const std::shared_ptr<PackageState>& state) {
    auto kept = state->active;
    try {
        state->background.Run([state, kept] {
            try {
                state->PruneCache(*kept);
            } catch (const std::exception& e) {
                Engine::Log::Warning(std::string("[ResourcePackage] the cache could not be pruned: ") + e.what());
            }
        });
    } catch (const std::exception&) {
        // No thread: nothing is lost, the files stay until a later prune.
    }
}

// Every file of the active manifest that neither the built-in package nor the cache holds, in
// manifest order, each content once. Files under the verify-before-use prefixes count as held
// only when their cached copy passes the full check now.
std::vector<ManifestEntry> DownloadSet(const PackageState& state) {
    std::vector<ManifestEntry> needed;
    std::unordered_set<std::string> seen;  // two addresses with the same content: one file
    for (const auto& entry : state.active->Entries()) {
        const std::string key = entry.CacheKey();
        if (state.builtin->PathOf(entry) || !seen.insert(key).second) continue;
        if (state.cache->Has(key) &&
            (!VerifiedBeforeUse(state.cacheParameters, entry.address) || CachedCopyIsWhole(state, entry)))
            continue;
        needed.push_back(entry);
    }
    return needed;
}

// The files of a download, each with the patch to fetch instead when there is one (PatchPlan).
// A download that uses patches says so once, with what it saves.
std::vector<detail::DownloadFile> PlanFiles(const PackageState& state, const std::vector<ManifestEntry>& needed) {
    auto patches = detail::PlanPatches(needed, *state.builtin, state.cache.get());
    std::vector<detail::DownloadFile> files;
    files.reserve(needed.size());
    int64_t patched = 0;
    uint64_t whole = 0, fetched = 0;
    for (size_t i = 0; i < needed.size(); ++i) {
        whole += needed[i].size;
        fetched += patches[i] ? patches[i]->patch.size : needed[i].size;
        patched += patches[i] ? 1 : 0;
        files.push_back({needed[i], {}, std::move(patches[i])});
    }
    if (patched > 0)
        Engine::Log::Info("[ResourcePackage] " + state.name + " " + state.active->Version() + ": " +
                          std::to_string(patched) + " of " + std::to_string(needed.size()) +
                          " files come as patches; " + std::to_string(fetched) + " bytes to download instead of " +
                          std::to_string(whole));
    return files;
}

// What a download will really transfer: each patch's size in place of its file's.
int64_t BytesToFetch(const std::vector<detail::DownloadFile>& files) {
    int64_t bytes = 0;
    for (const auto& file : files) bytes += static_cast<int64_t>(file.patch ? file.patch->patch.size : file.entry.size);
    return bytes;
}

}  // namespace

std::shared_ptr<ResourceDownloader> ResourcePackage::CreateResourceDownloader(int maxConcurrency, int retryCount) {
    auto& state = *state_;
    RequireInitialized(state);
    if (!state.active) throw Engine::InvalidOperationError("The package " + state.name + " has no active manifest.");
    if (state.mode != PlayMode::Host)
        throw Engine::InvalidOperationError("The package " + state.name + " is in offline play mode and cannot download.");
    if (maxConcurrency < 1) throw Engine::ArgumentError("The concurrency must be at least 1.", "maxConcurrency");
    if (retryCount < 0) throw Engine::ArgumentError("The retry count must not be negative.", "retryCount");

    std::vector<ManifestEntry> needed = DownloadSet(state);
    std::vector<detail::DownloadFile> files = PlanFiles(state, needed);
    auto downloader = std::shared_ptr<ResourceDownloader>(new ResourceDownloader());
    downloader->self_ = downloader;
    downloader->totalCount_ = static_cast<int32_t>(needed.size());
    downloader->totalBytes_ = BytesToFetch(files);
    downloader->files_ = std::move(needed);
    if (files.empty()) StartPrune(state_);  // already complete: nothing will finish a download
    downloader->job_ =
        std::make_shared<detail::DownloadJob>(state_, state.active, std::move(files), maxConcurrency, retryCount);
    state.jobs.push_back(downloader->job_);
    std::erase_if(state.jobs, [](const std::weak_ptr<detail::DownloadJob>& w) { return w.expired(); });
    state.Track(downloader);
    return downloader;
}

bool ResourcePackage::IsAssetAvailable(std::string_view address) const {
    const auto& state = *state_;
    if (!state.valid || !state.active) return false;
    const auto entry = state.active->Find(address);
    if (!entry) return false;
    return state.builtin->PathOf(*entry) || (state.cache && state.cache->Has(entry->CacheKey()));
}

namespace {

// The first copy of `entry` on the device that `check` (ReadChecked or OpenChecked) accepts, or
// nullopt with `error` set. The cache's copy comes first; a damaged one is dropped and the
// built-in copy of the same content answers in its place.
template <typename Check>
auto FirstGoodCopy(const PackageState& state, const ManifestEntry& entry, std::string& error, Check check)
    -> decltype(check(std::string(), entry, error)) {
    const std::string key = entry.CacheKey();
    std::string problem;
    if (state.cache && state.cache->Has(key)) {
        const std::string path = state.cache->FilePath(key);
        if (auto good = check(path, entry, problem)) return good;
        DropDamaged(state, entry, path, problem);
        error = entry.address + ": " + path + " failed its check (" + problem + ")";
    }
    const auto builtin = state.builtin->PathOf(entry);
    if (!builtin) {
        if (error.empty()) error = entry.address + ": the file " + entry.fileName + " is not on the device (not downloaded)";
        return std::nullopt;
    }
    if (auto good = check(*builtin, entry, problem)) {
        error.clear();
        return good;
    }
    error = entry.address + ": " + *builtin + " failed its check (" + problem + ")";
    return std::nullopt;
}

// The active manifest's entry of `address`, or null with `error` set.
std::optional<ManifestEntry> FindEntry(const PackageState& state, const std::string& address, std::string& error) {
    auto entry = state.active->Find(address);
    if (!entry) error = address + ": no such asset in " + state.name + " version " + state.active->Version();
    return entry;
}

// What one LoadAssetSync has read so far, by address, depth and whether as raw bytes: an asset
// named many times at one depth (variants naming the same shader, a list naming the same
// collection) is read and parsed once and shared, so the work of a load is bounded by the files
// it names and the depth limit, not by how often they are named. The depth is part of the key
// because what an asset holds depends on it (references beyond the limit are absent); a cycle
// ends at the limit, as before.
using LoadedAssets = std::map<std::tuple<std::string, int, bool>, std::shared_ptr<const Asset>>;

std::shared_ptr<const Asset> LoadObject(const PackageState& state, const std::string& address, AssetKind kind, int depth,
                                        LoadedAssets& loaded, std::string& error);

// A reference of the asset being parsed at `depth`: the asset if it loads as `kind`, else null.
std::shared_ptr<const Asset> LoadReference(const PackageState& state, const std::string& address, AssetKind kind,
                                           int depth, LoadedAssets& loaded) {
    if (depth >= MaxReferenceDepth) return nullptr;
    const auto key = std::make_tuple(address, depth + 1, kind == AssetKind::RawBytes);
    auto found = loaded.find(key);
    if (found == loaded.end()) {
        std::string ignored;
        auto asset = LoadObject(state, address, kind, depth + 1, loaded, ignored);
        found = loaded.emplace(key, std::move(asset)).first;
    }
    const auto& asset = found->second;
    return asset && asset->Kind() == kind ? asset : nullptr;
}

std::shared_ptr<const Asset> LoadObject(const PackageState& state, const std::string& address, AssetKind kind, int depth,
                                        LoadedAssets& loaded, std::string& error) {
    const auto entry = FindEntry(state, address, error);
    if (!entry) return nullptr;
    auto bytes = FirstGoodCopy(state, *entry, error, ReadChecked);
    if (!bytes) return nullptr;
    if (kind == AssetKind::RawBytes)
        return std::make_shared<RawBytesAsset>(address, std::vector<unsigned char>(bytes->begin(), bytes->end()));
    try {
        return detail::ParseTypedAsset(address, *bytes, [&state, depth, &loaded](const std::string& ref, AssetKind refKind) {
            return LoadReference(state, ref, refKind, depth, loaded);
        });
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

}  // namespace

std::shared_ptr<AssetHandle> ResourcePackage::LoadAssetSync(std::string_view address, AssetKind kind) {
    auto& state = *state_;
    RequireInitialized(state);
    if (!state.active) throw Engine::InvalidOperationError("The package " + state.name + " has no active manifest.");
    std::string error;
    const std::string text(address);
    LoadedAssets loaded;
    auto asset = LoadObject(state, text, kind, 0, loaded, error);
    if (!asset) return std::make_shared<AssetHandle>(text, error);
    return std::make_shared<AssetHandle>(text, std::move(asset));
}

std::optional<ResourcePackage::CheckedFile> ResourcePackage::OpenCheckedFile(std::string_view address, std::string* error) {
    auto& state = *state_;
    RequireInitialized(state);
    if (!state.active) throw Engine::InvalidOperationError("The package " + state.name + " has no active manifest.");
    std::string problem;
    std::optional<CheckedFile> file;
    if (const auto entry = FindEntry(state, std::string(address), problem))
        file = FirstGoodCopy(state, *entry, problem, OpenChecked);
    if (!file && error) *error = problem;
    return file;
}

}  // namespace Assets
