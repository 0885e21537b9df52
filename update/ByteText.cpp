#include "update/ByteText.h"

#include <cmath>

#include <fmt/format.h>

namespace Game::AOT {

std::string ByteText::RoundHalfAway(float value) {
    // A progress fraction from the downloader is 0..1; anything not finite reads as 0 rather
    // than an undefined conversion.
    if (!std::isfinite(value)) return "0";
    // std::round rounds halves away from zero, like the platform's number formatting.
    return fmt::format("{:.0f}", std::round(static_cast<double>(value)) + 0.0);  // + 0.0: no "-0"
}

std::string ByteText::FormatBytes(int64_t bytes) {
    constexpr float PerKibibyte = 1.0f / 1024.0f;
    if (bytes >= 1048576) {
        const float mb = static_cast<float>(bytes) * PerKibibyte * PerKibibyte;
        // One decimal, half away from zero at that digit.
        const double tenths = std::round(static_cast<double>(mb) * 10.0);
        return fmt::format("{:.1f} MB", tenths / 10.0);
    }
    if (bytes < 1024) return fmt::format("{} B", bytes);
    return RoundHalfAway(static_cast<float>(bytes) * PerKibibyte) + " KB";
}

}  // namespace Game::AOT
