/*
 * Turns the counts, bytes and errors of one download into the texts for the screen and the log,
 * and leaves showing them to the caller. Progress keeps the time of the last text it returned, and
 * FileFailed keeps the last error, which Finish reads.
 */
#include "update/detail/DownloadReport.h"

#include "update/ByteText.h"
#include "update/ResourceUpdateFlow.h"

namespace Game::AOT::detail {

DownloadReport::DownloadReport(int32_t totalCount, int64_t totalBytes, std::string version)
    : totalCount(totalCount),
      totalBytes(totalBytes),
      version(std::move(version)),
      // One interval back, so that the first notification shows at once whatever the clock reads.
      lastReportTime(-ResourceUpdateFlow::ProgressInterval) {}

std::string DownloadReport::StartText() const {
    return "正在下载资源 0%（0/" + std::to_string(totalCount) + " 项，共 " + ByteText::FormatBytes(totalBytes) + "）";
}

std::optional<std::string> DownloadReport::Progress(const Assets::DownloadProgress& progress, float now) {
    if (now - lastReportTime < ResourceUpdateFlow::ProgressInterval && progress.currentCount < totalCount)
        return std::nullopt;
    // Only a returned text moves the time, so a stream of dropped notifications can't keep
    // postponing the next one.
    lastReportTime = now;
    // The percentage comes from the fraction, not from the counts: 0.456 reads as 46%.
    return "正在下载资源 " + ByteText::RoundHalfAway(progress.progress * 100.0f) + "%（" +
           std::to_string(progress.currentCount) + "/" + std::to_string(totalCount) + " 项，" +
           ByteText::FormatBytes(progress.currentBytes) + " / " + ByteText::FormatBytes(totalBytes) + "）";
}

std::string DownloadReport::FileFailed(const Assets::DownloadError& error) {
    lastError = error.fileName + " -> " + error.error;
    return "[ResourceUpdate] 下载失败(单文件)： " + lastError;
}

DownloadReport::Outcome DownloadReport::Finish(bool downloaderSucceeded, const std::string& downloaderError) const {
    if (downloaderSucceeded)
        return {true, "资源下载完成：" + std::to_string(totalCount) + " 个文件，" + ByteText::FormatBytes(totalBytes) +
                          "（version=" + version + "）"};
    // After any FileFailed call lastError holds at least " -> ", so downloaderError is used only
    // when no file was reported.
    return {false, "资源下载失败：" + (!lastError.empty() ? lastError : downloaderError)};
}

}  // namespace Game::AOT::detail
