#pragma once
// Internal: the bookkeeping of one download of the update flow, kept apart from the downloader so
// that its rules can be checked on their own (ResourceUpdateFlow::DownloadRoutine feeds it the
// downloader's notifications and its final status):
//
// - progress reaches the screen at most once per ResourceUpdateFlow::ProgressInterval of unscaled
//   time; the first notification shows at once (the last report time starts one interval back),
//   and the one that reaches the total count always shows;
// - a failed file is remembered as "<file> -> <error>"; the download goes on;
// - only the downloader's final status decides success. Per-file errors before a successful
//   completion are only logged; after a failed one the last of them is the reason.
//
// Main thread only, like the notifications.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/assets/ResourceDownloader.h"

namespace Game::AOT::detail {

class DownloadReport final {
public:
    // `version` is the one the finished download records.
    DownloadReport(int32_t totalCount, int64_t totalBytes, std::string version);

    // The stage text before the first notification: "正在下载资源 0%（0/<count> 项，共 <bytes>）".
    std::string StartText() const;
    // The stage text for a progress notification at unscaled time `now` (seconds), or nothing when
    // the notification falls inside the interval.
    std::optional<std::string> Progress(const Assets::DownloadProgress& progress, float now);
    // Remembers a failed file; returns the warning line to log.
    std::string FileFailed(const Assets::DownloadError& error);

    struct Outcome {
        bool succeeded = false;
        // The summary ("资源下载完成：…") on success, the failure reason ("资源下载失败：…") otherwise.
        std::string text;
    };
    Outcome Finish(bool downloaderSucceeded, const std::string& downloaderError) const;

private:
    const int32_t totalCount;
    const int64_t totalBytes;
    const std::string version;
    float lastReportTime;
    std::string lastError;
};

}  // namespace Game::AOT::detail
