#pragma once
// DownloadMeter: the download speed and time left that the host shows on its own line next to
// the stage text while the resource update downloads.
//
// The update flow shows its download only on the boot screen: the bar's fill is the share of
// bytes received, and the stage text ("正在下载资源 42%（1/3 项，1.2 MB / 2.5 MB）") carries the
// total. The meter reads both each frame, keeps the last few seconds of (time, bytes) samples and
// reports the average rate over them:
//
//   GameBoot::DownloadMeter meter;
//   status.downloadLine = meter.Update(Engine::Time::UnscaledTime(), model.stageText, model.progress);
//
// The total in the stage text is rounded the way the dialogs write byte counts (0.1 MB steps above
// one MB), so the rate is as exact as that; the time left comes from the fill alone and is exact.
// Any other stage text resets the meter. Main thread only.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace GameBoot {

class DownloadMeter final {
public:
    // Seconds of samples the rate is averaged over.
    static constexpr double WindowSeconds = 3.0;
    // Shortest span that gives a rate.
    static constexpr double MinSpanSeconds = 0.25;

    // One frame. Returns "下载速度 1.2 MB/s · 剩余约 3 秒", "下载速度 测速中…" before a rate is
    // known, or "" when the stage text is not the download's.
    std::string Update(double seconds, std::string_view stageText, float fill);

    // The total byte count a download stage text names, or nothing for any other text.
    static std::optional<int64_t> TotalBytes(std::string_view stageText);
    // "12 B", "3 KB", "1.5 MB" as bytes; nothing for anything else.
    static std::optional<int64_t> ParseByteCount(std::string_view text);
    // "3 秒", "2 分 05 秒", "1 小时 02 分".
    static std::string FormatDuration(double seconds);

private:
    struct Sample {
        double seconds;
        double share;  // the bar's fill
    };
    std::deque<Sample> samples_;
    int64_t total_ = -1;
};

}  // namespace GameBoot
