/*
 * Connects a download job to its main-thread operation: BeginDownload starts the job with a weak
 * reference to this object, and results come back through Report, ReportError and Finish. The
 * first two do nothing once the operation is done, so handlers hear nothing after the outcome.
 */
#include "platform/assets/ResourceDownloader.h"

#include "platform/assets/IRemoteServices.h"
#include "platform/assets/detail/DownloadJob.h"
#include "platform/engine/MainThread.h"

namespace Assets {

ResourceDownloader::~ResourceDownloader() {
    // Joins the worker threads: none may outlive the files and counters they write.
    if (job_) job_->Stop();
}

Engine::SubscriptionId ResourceDownloader::AddProgressHandler(ProgressHandler handler) {
    return progressEvent_.Subscribe(std::move(handler));
}

bool ResourceDownloader::RemoveProgressHandler(Engine::SubscriptionId id) { return progressEvent_.Unsubscribe(id); }

Engine::SubscriptionId ResourceDownloader::AddErrorHandler(ErrorHandler handler) {
    return errorEvent_.Subscribe(std::move(handler));
}

bool ResourceDownloader::RemoveErrorHandler(Engine::SubscriptionId id) { return errorEvent_.Unsubscribe(id); }

void ResourceDownloader::BeginDownload() {
    // A downloader cancelled before it began is already done, so it cannot be started afterwards.
    if (!job_ || job_->Started() || IsDone()) return;
    SetProcessing();
    auto remote = job_->Remote();
    if (!remote) {
        Fail("no remote services: the package is not in host play mode");
        return;
    }
    job_->Start(self_, *remote);  // the workers post completion, also for an empty list
}

void ResourceDownloader::CancelDownload() {
    if (IsDone()) return;
    // The job stops before Fail sets the outcome; a Finish that arrives later changes nothing.
    if (job_) job_->Stop();
    Fail("download cancelled");
}

void ResourceDownloader::Report(const DownloadProgress& progress) {
    if (IsDone()) return;
    // Stored before the event, so a handler that calls the getters sees the counts it was passed.
    last_ = progress;
    progressEvent_.Raise(progress);
}

void ResourceDownloader::ReportError(const DownloadError& error) {
    if (IsDone()) return;
    errorEvent_.Raise(error);
}

void ResourceDownloader::Finish(bool cancelled, int failedCount, const std::string& lastError) {
    // Cancellation outranks failed files. Otherwise one failed file is enough to fail the whole
    // download, as in "2 of 10 files failed to download".
    if (cancelled) {
        Fail("download cancelled");
    } else if (failedCount > 0) {
        Fail(std::to_string(failedCount) + " of " + std::to_string(totalCount_) +
             " files failed to download; last: " + lastError);
    } else {
        Succeed();
    }
}

}  // namespace Assets
