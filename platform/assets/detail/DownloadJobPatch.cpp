// The patch route of a download (see DownloadJob.h): fetch the patch with the same steps as any
// file, apply it to the old content under the new content's part lock, commit the checked result.

#include <sys/stat.h>
#include <unistd.h>

#include "platform/assets/PatchApplier.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/detail/DownloadJob.h"
#include "platform/assets/detail/PartFile.h"
#include "platform/engine/Log.h"

namespace Assets::detail {
namespace {

// Where the result of a patch is written before it is committed: beside its cache name, so the
// commit renames within one folder, under a partial file's ending whose key no manifest holds
// (the cache scan removes one a kill left; it is never resumed from).
std::string PatchedPath(const CacheStore& cache, const std::string& key) { return cache.PartPath(key + ".patched"); }

// "" when the old content is still where the plan found it, else why not.
std::string OldContentProblem(const CacheStore& cache, const PatchSource& source) {
    if (!source.oldKey.empty() && !cache.Has(source.oldKey)) return "its old content is no longer in the cache";
    struct stat st {};
    if (::stat(source.oldPath.c_str(), &st) != 0) return "its old content " + source.oldPath + " is gone";
    return {};
}

// True when the file at `path` has SHA-256 `sha256`; false too when it cannot be read.
bool HoldsContent(const std::string& path, const std::string& sha256) {
    try {
        return Sha256::OfFile(path) == sha256;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

DownloadJob::TryResult DownloadJob::FetchPatched(CurlEasy& easy, const DownloadFile& file, WorkerFiles& own) {
    const PatchSource& source = *file.patch;
    if (std::string problem = OldContentProblem(*cache_, source); !problem.empty())
        return {Outcome::PatchUnusable, std::move(problem)};
    // The patch as a file of its own: its name, size and hash from the signed manifest.
    DownloadFile patch;
    patch.entry.address = file.entry.address;
    patch.entry.fileName = source.patch.fileName;
    patch.entry.size = source.patch.size;
    patch.entry.sha256 = source.patch.sha256;
    patch.urls = source.urls;
    return FetchTries(easy, patch, own, &file);
}

DownloadJob::TryResult DownloadJob::ApplyPatch(PartFile& patchPart, const DownloadFile& file, const std::string& url) {
    const PatchSource& source = *file.patch;
    const std::string key = file.entry.CacheKey();
    // One writer of the new content, whether it comes whole or patched, across processes too.
    OpenedPart target = LockNamed(key, url);
    if (target.done) {
        ::unlink(patchPart.Path().c_str());
        if (target.done->outcome == Outcome::Cached) return *target.done;
        return {Outcome::PatchUnusable, target.done->error};
    }
    // The whole file comes next: the lock's empty part file is no resume point for it.
    const auto unusable = [&target](std::string error) {
        target.part.RemoveIfEmpty();
        return TryResult{Outcome::PatchUnusable, std::move(error)};
    };
    if (std::string problem = OldContentProblem(*cache_, source); !problem.empty()) return unusable(std::move(problem));

    const std::string output = PatchedPath(*cache_, key);
    const PatchResult applied = PatchApplier::Apply({.oldPath = source.oldPath,
                                                     .patchPath = patchPart.Path(),
                                                     .patchSize = source.patch.size,
                                                     .outputPath = output,
                                                     .size = file.entry.size,
                                                     .sha256 = file.entry.sha256,
                                                     .cancel = &cancelled_,
                                                     .flush = syncWrites_});
    ::unlink(patchPart.Path().c_str());  // used up, whatever came of it
    if (!applied.Ok()) {
        // A result that does not match may mean the old copy is damaged (the scan may check sizes
        // only): such a cache entry goes, like any damaged entry.
        if (!source.oldKey.empty() && !HoldsContent(source.oldPath, source.patch.from)) {
            ::unlink(source.oldPath.c_str());
            cache_->Remove(source.oldKey);
            return unusable(applied.error + "; the cached old content " + source.oldPath + " was damaged and is deleted");
        }
        return unusable(applied.error);
    }
    // Committed at once, also with syncWrites (the result was flushed by the applier): a result
    // queued for a batch would no longer be guarded by the part lock.
    if (std::string error = PartFile::CommitNamed(output, cache_->FilePath(key), file.entry.size); !error.empty()) {
        ::unlink(output.c_str());
        return unusable(error);
    }
    cache_->Add(key);
    ::unlink(target.part.Path().c_str());  // the new content's part file, opened for the lock only
    return {Outcome::Cached, {}};
}

void DownloadJob::NotePatchFallback(const DownloadFile& file, const std::string& reason) {
    const ManifestPatch& patch = file.patch->patch;
    Engine::Log::Warning("[ResourcePackage] " + file.entry.address + ": the patch " + patch.fileName +
                         " could not be used (" + reason + "); downloading the whole file " + file.entry.fileName +
                         " (" + std::to_string(file.entry.size) + " bytes) instead");
    PostTotalGrowth(static_cast<int64_t>(file.entry.size) - static_cast<int64_t>(patch.size));
}

}  // namespace Assets::detail
