#include "update/detail/Text.h"

#include <cmath>

#include <fmt/format.h>

namespace Game::AOT::detail {

std::string_view TrimTrailingSlashes(std::string_view text) {
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    return text;
}

namespace {

// Length of the blank at the start of `text`, 0 when it starts with none.
size_t LeadingBlank(std::string_view text) {
    if (text.empty()) return 0;
    const unsigned char c = static_cast<unsigned char>(text[0]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    if (text.starts_with("\xC2\xA0")) return 2;       // U+00A0
    if (text.starts_with("\xE3\x80\x80")) return 3;   // U+3000
    return 0;
}

size_t TrailingBlank(std::string_view text) {
    if (text.empty()) return 0;
    const unsigned char c = static_cast<unsigned char>(text.back());
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    if (text.ends_with("\xC2\xA0")) return 2;
    if (text.ends_with("\xE3\x80\x80")) return 3;
    return 0;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    while (size_t n = LeadingBlank(text)) text.remove_prefix(n);
    while (size_t n = TrailingBlank(text)) text.remove_suffix(n);
    return text;
}

std::string RoundHalfAway(float value) {
    // A progress fraction from the downloader is 0..1; anything not finite reads as 0 rather
    // than an undefined conversion.
    if (!std::isfinite(value)) return "0";
    // std::round rounds halves away from zero, like the platform's number formatting.
    return fmt::format("{:.0f}", std::round(static_cast<double>(value)) + 0.0);  // + 0.0: no "-0"
}

std::string FormatBytes(int64_t bytes) {
    constexpr float kInv = 1.0f / 1024.0f;
    if (bytes >= 1048576) {
        const float mb = static_cast<float>(bytes) * kInv * kInv;
        // One decimal, half away from zero at that digit.
        const double tenths = std::round(static_cast<double>(mb) * 10.0);
        return fmt::format("{:.1f} MB", tenths / 10.0);
    }
    if (bytes < 1024) return fmt::format("{} B", bytes);
    return RoundHalfAway(static_cast<float>(bytes) * kInv) + " KB";
}

}  // namespace Game::AOT::detail
