/*
 * Derives a download's speed and time left from what the boot screen displays. Update takes the
 * total from the stage text, stores time and fill in a sliding window, and compares the oldest
 * sample with the newest. Samples are comparable only under one total, so a missing or different
 * total starts the window over.
 */
#include "apps/gameboot/DownloadMeter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "boot/GameEntry.h"

namespace GameBoot {
namespace {

constexpr std::string_view DownloadPrefix = "正在下载资源 ";
constexpr std::string_view CloseBracket = "）";

std::string TwoDigits(int64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

std::optional<int64_t> DownloadMeter::ParseByteCount(std::string_view text) {
    const size_t space = text.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view number = text.substr(0, space);
    const std::string_view unit = text.substr(space + 1);
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The number must be consumed to its end, so "1.5x MB" is refused, and a negative count is
    // too.
    if (error != std::errc() || end != number.data() + number.size() || value < 0) return std::nullopt;
    double scale = 0;
    if (unit == "B") scale = 1;
    else if (unit == "KB") scale = 1024;
    else if (unit == "MB") scale = 1024.0 * 1024.0;
    else return std::nullopt;
    // "1.5 MB" gives 1.5 * 1048576 = 1572864.
    return static_cast<int64_t>(std::llround(value * scale));
}

std::optional<int64_t> DownloadMeter::TotalBytes(std::string_view stageText) {
    if (!stageText.starts_with(DownloadPrefix)) return std::nullopt;
    const size_t close = stageText.rfind(CloseBracket);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view inside = stageText.substr(0, close);
    // "…，1.2 MB / 2.5 MB）" while bytes flow, "…，共 2.5 MB）" at the start.
    for (std::string_view marker : {std::string_view(" / "), std::string_view("共 ")}) {
        // The slash is tried first, so the bytes received are not taken for the total: "1.2 MB /
        // 2.5 MB" yields 2.5 MB, or 2621440.
        const size_t at = inside.rfind(marker);
        if (at != std::string_view::npos) return ParseByteCount(inside.substr(at + marker.size()));
    }
    return std::nullopt;
}

std::string DownloadMeter::FormatDuration(double seconds) {
    // Rounding up comes before the unit is chosen: 59.2 becomes 60 and reads "1 分 00 秒", not "60
    // 秒".
    const auto whole = static_cast<int64_t>(std::ceil(std::max(seconds, 0.0)));
    if (whole < 60) return std::to_string(whole) + " 秒";
    if (whole < 3600) return std::to_string(whole / 60) + " 分 " + TwoDigits(whole % 60) + " 秒";
    // Seconds are dropped from an hour on: 3725 gives 1 hour and 62 % 60 = 2 minutes, "1 小时 02 分".
    return std::to_string(whole / 3600) + " 小时 " + TwoDigits(whole / 60 % 60) + " 分";
}

std::string DownloadMeter::Update(double seconds, std::string_view stageText, float fill) {
    const auto total = TotalBytes(stageText);
    if (!total || *total != total_) {
        samples_.clear();
        // -1 stands for no total; it cannot equal a parsed one, since ParseByteCount refuses
        // negative values.
        total_ = total.value_or(-1);
    }
    if (!total) return "";
    // NaN is replaced first because clamp would let it through, and it would then spoil every
    // difference taken from that sample.
    const double share = std::clamp(std::isnan(fill) ? 0.0 : static_cast<double>(fill), 0.0, 1.0);
    samples_.push_back({seconds, share});
    // Keep one sample at or before the window's start, so the span covers the whole window.
    while (samples_.size() > 2 && samples_[1].seconds <= seconds - WindowSeconds) samples_.pop_front();

    const double span = samples_.back().seconds - samples_.front().seconds;
    const double gained = samples_.back().share - samples_.front().share;
    // Also keeps the divisions below from dividing by zero. The first sample has span 0, and a
    // download stalled for the whole window has gained 0, so both show the measuring text.
    if (span < MinSpanSeconds || gained <= 0) return "下载速度 测速中…";
    // The total cancels out of the time left: (1 - share) / (gained / span).
    const double rate = gained * static_cast<double>(*total) / span;
    // With a total of 8 MB and the fill going from 0.25 to 0.5 in 2 s, the rate is 0.25 * 8 / 2 =
    // 1 MB/s and the time left 0.5 * 2 / 0.25 = 4 s.
    return "下载速度 " + Game::AOT::GameEntry::FormatBytes(static_cast<int64_t>(rate)) + "/s · 剩余约 " +
           FormatDuration((1.0 - share) * span / gained);
}

}  // namespace GameBoot
