#pragma once
// ResourceDownloader: downloads every file the active manifest needs that neither the built-in
// package nor the cache holds (ResourcePackage::CreateResourceDownloader). It is an awaitable
// operation:
//
//   auto downloader = package->CreateResourceDownloader(8, 3);
//   if (downloader->TotalDownloadCount() > 0) {
//       auto id = downloader->AddProgressHandler([](const Assets::DownloadProgress& p) { ... });
//       downloader->BeginDownload();
//       co_await downloader;
//       downloader->RemoveProgressHandler(id);
//   }
//
// Both notifications are raised on the main thread (posted with Engine::MainThread::Post), in
// order, and all before completion. Progress is coalesced: at most one notification per frame
// while bytes flow, and always one that reports the final counts. Each file is tried up to
// 1 + retryCount times; each try walks the remote addresses in order. A file that fails every try
// raises one error notification and the download goes on; the downloader fails at the end when
// any file failed.
//
// Files stream straight to a temporary file in the cache while their SHA-256 is computed; a file
// enters the cache only when its size and hash match the signed manifest (close, then rename;
// with CacheFileSystemParameters::syncWrites also flushed to storage first). A file whose old
// content the device holds comes as its patch when the manifest lists one (see
// platform/assets/README.md, Patches): the byte counts are then the patch's, so the total is what
// really goes over the network. When a patch cannot be used the file comes whole, one warning
// is logged, and the total grows by the difference before the progress counts those bytes.
// An interrupted file is resumed with an HTTP range request on the next try or the next run.
// Releasing the downloader or destroying the package manager stops the transfers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/ManifestEntry.h"
#include "platform/assets/PackageOperation.h"
#include "platform/engine/Event.h"

namespace Assets {

struct DownloadProgress {
    float progress = 0;          // currentBytes / totalBytes (currentCount / totalCount when 0 bytes)
    int32_t currentCount = 0;    // files finished so far (succeeded)
    int64_t currentBytes = 0;    // bytes received so far, including resumed parts
    int32_t totalCount = 0;
    int64_t totalBytes = 0;
};

struct DownloadError {
    std::string fileName;  // the manifest's file name
    std::string error;     // what went wrong last, with the address tried
};

namespace detail {
class DownloadJob;
}

class ResourceDownloader final : public PackageOperation {
public:
    using ProgressHandler = std::function<void(const DownloadProgress&)>;
    using ErrorHandler = std::function<void(const DownloadError&)>;

    ~ResourceDownloader() override;

    int32_t TotalDownloadCount() const { return totalCount_; }
    // Bytes to transfer: each patch's size for the files that come as patches.
    int64_t TotalDownloadBytes() const { return totalBytes_; }
    // Counts as last reported on the main thread.
    int32_t CurrentDownloadCount() const { return last_.currentCount; }
    int64_t CurrentDownloadBytes() const { return last_.currentBytes; }
    float Progress() const { return last_.progress; }
    // The files this downloader fetches (whole or as patches), in manifest order.
    const std::vector<ManifestEntry>& Files() const { return files_; }

    // Main thread. Handlers may add or remove handlers while being called.
    Engine::SubscriptionId AddProgressHandler(ProgressHandler handler);
    bool RemoveProgressHandler(Engine::SubscriptionId id);
    Engine::SubscriptionId AddErrorHandler(ErrorHandler handler);
    bool RemoveErrorHandler(Engine::SubscriptionId id);

    // Starts the transfers (main thread; a second call does nothing). With no file to fetch the
    // downloader succeeds in the next frame.
    void BeginDownload();
    // Stops the transfers; the downloader fails with "download cancelled". Partial files stay
    // for resuming.
    void CancelDownload();

private:
    friend class ResourcePackage;
    friend class detail::DownloadJob;
    ResourceDownloader() = default;
    void Report(const DownloadProgress& progress);
    void ReportError(const DownloadError& error);
    void Finish(bool cancelled, int failedCount, const std::string& lastError);

    int32_t totalCount_ = 0;
    int64_t totalBytes_ = 0;
    DownloadProgress last_;
    std::vector<ManifestEntry> files_;
    Engine::Event<const DownloadProgress&> progressEvent_;
    Engine::Event<const DownloadError&> errorEvent_;
    std::shared_ptr<detail::DownloadJob> job_;  // created by the package, runs on worker threads
    std::weak_ptr<ResourceDownloader> self_;    // what posted notifications hold
};

}  // namespace Assets
