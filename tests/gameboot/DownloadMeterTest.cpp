#include <gtest/gtest.h>

#include "apps/gameboot/DownloadMeter.h"

namespace {

using GameBoot::DownloadMeter;

TEST(DownloadMeterTest, ReadsTheTotalFromTheDownloadText) {
    struct Case {
        const char* text;
        std::optional<int64_t> total;
    };
    const Case cases[] = {
        {"正在下载资源 0%（0/3 项，共 2.0 MB）", 2 * 1048576},
        {"正在下载资源 42%（1/3 项，1.2 MB / 2.5 MB）", 2621440},
        {"正在下载资源 50%（1/2 项，3 KB / 6 KB）", 6144},
        {"正在下载资源 50%（1/2 项，10 B / 20 B）", 20},
        {"正在检查资源更新...", std::nullopt},
        {"正在下载资源 42%", std::nullopt},
        {"正在下载资源 42%（1/3 项，1.2 MB / lots）", std::nullopt},
        {"", std::nullopt},
    };
    for (auto& c : cases) EXPECT_EQ(DownloadMeter::TotalBytes(c.text), c.total) << c.text;
    EXPECT_EQ(DownloadMeter::ParseByteCount("1.5 MB"), 1572864);
    EXPECT_EQ(DownloadMeter::ParseByteCount("-1 B"), std::nullopt);
    EXPECT_EQ(DownloadMeter::ParseByteCount("1 GB"), std::nullopt);
}

TEST(DownloadMeterTest, FormatsDurations) {
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {{0, "0 秒"}, {2.2, "3 秒"}, {59, "59 秒"}, {65, "1 分 05 秒"}, {3725, "1 小时 02 分"}, {-4, "0 秒"}};
    for (auto& c : cases) EXPECT_EQ(DownloadMeter::FormatDuration(c.seconds), c.text) << c.seconds;
}

TEST(DownloadMeterTest, RateAndTimeLeftOverTheLastSeconds) {
    DownloadMeter meter;
    auto text = [](int percent) {
        return "正在下载资源 " + std::to_string(percent) + "%（0/3 项，0 B / 2.0 MB）";
    };
    EXPECT_EQ(meter.Update(0.0, "正在检查资源更新...", 0), "");
    EXPECT_EQ(meter.Update(1.0, text(0), 0.0f), "下载速度 测速中…");
    EXPECT_EQ(meter.Update(1.1, text(0), 0.0f), "下载速度 测速中…");  // no bytes moved yet
    // A quarter of 2 MB in one second: 512 KB/s, three quarters left: 3 seconds.
    EXPECT_EQ(meter.Update(2.0, text(25), 0.25f), "下载速度 512 KB/s · 剩余约 3 秒");
    // Samples older than the window drop out: from t=2 to t=6, 0.25 -> 0.75, at 256 KB/s.
    meter.Update(5.0, text(50), 0.5f);
    EXPECT_EQ(meter.Update(6.0, text(75), 0.75f), "下载速度 256 KB/s · 剩余约 2 秒");
    // Another stage ends the meter; a new download starts measuring from scratch.
    EXPECT_EQ(meter.Update(7.0, "正在初始化...", 0.0f), "");
    EXPECT_EQ(meter.Update(8.0, text(75), 0.75f), "下载速度 测速中…");
}

}  // namespace
