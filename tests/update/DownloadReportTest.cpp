// The rules of one download's bookkeeping in the update flow: which progress notifications reach
// the screen, and what decides the outcome. The flow's own suite drives a real download; these
// cases need notifications and completions that a real downloader cannot be made to give on
// demand (a clock reading below one interval, per-file errors before a success).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "update/detail/DownloadReport.h"

namespace {

using Game::AOT::detail::DownloadReport;

Assets::DownloadProgress Notification(int32_t current, int64_t bytes, float fraction) {
    Assets::DownloadProgress p;
    p.currentCount = current;
    p.currentBytes = bytes;
    p.progress = fraction;
    p.totalCount = 4;
    p.totalBytes = 4096;
    return p;
}

TEST(DownloadReportTest, ProgressIsThrottledToOneUpdatePerInterval) {
    struct Step {
        const char* label;
        float now;
        int32_t current;
        bool shown;
    };
    // 4 files of 1 KB; the clock starts at 0, as an engine's unscaled time does in its first frame.
    const Step steps[] = {
        {"the first notification shows at once, even at time 0", 0.0f, 1, true},
        {"inside the interval", 0.05f, 1, false},
        {"still inside", 0.0999f, 2, false},
        {"one interval after the last shown", 0.1f, 2, true},
        {"inside again", 0.15f, 3, false},
        {"the total count always shows", 0.16f, 4, true},
        {"and again, even at the same moment", 0.16f, 4, true},
    };
    DownloadReport report(4, 4096, "v2");
    EXPECT_EQ(report.StartText(), "正在下载资源 0%（0/4 项，共 4 KB）");
    for (const Step& step : steps) {
        const auto text = report.Progress(Notification(step.current, step.current * 1024, step.current / 4.0f), step.now);
        EXPECT_EQ(text.has_value(), step.shown) << step.label;
    }
    EXPECT_EQ(report.Progress(Notification(3, 3072, 0.75f), 5.0f), "正在下载资源 75%（3/4 项，3 KB / 4 KB）");
}

TEST(DownloadReportTest, OnlyTheDownloadersFinalStatusDecides) {
    struct Case {
        const char* label;
        std::vector<Assets::DownloadError> fileErrors;
        bool downloaderSucceeded;
        bool succeeded;
        std::string text;
    };
    const Case cases[] = {
        {"clean success", {}, true, true, "资源下载完成：4 个文件，4 KB（version=v2）"},
        {"per-file errors, then success: the errors were only logged",
         {{"a.bundle", "HTTP 500"}, {"b.bundle", "timed out"}}, true, true, "资源下载完成：4 个文件，4 KB（version=v2）"},
        {"failure after per-file errors: the last of them is the reason",
         {{"a.bundle", "HTTP 500"}, {"b.bundle", "timed out"}}, false, false, "资源下载失败：b.bundle -> timed out"},
        {"failure without per-file errors: the downloader's own error", {}, false, false,
         "资源下载失败：download cancelled"},
    };
    for (const Case& c : cases) {
        DownloadReport report(4, 4096, "v2");
        for (const auto& e : c.fileErrors)
            EXPECT_EQ(report.FileFailed(e), "[ResourceUpdate] 下载失败(单文件)： " + e.fileName + " -> " + e.error) << c.label;
        const auto outcome = report.Finish(c.downloaderSucceeded, "download cancelled");
        EXPECT_EQ(outcome.succeeded, c.succeeded) << c.label;
        EXPECT_EQ(outcome.text, c.text) << c.label;
    }
}

}  // namespace
