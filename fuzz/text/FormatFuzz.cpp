// Any bytes as a composite format over every argument kind, and as a numeric format string; the
// first eight bytes also pick a double. Never crashes, never runs long, and the result stays
// within its bounds; "R" text reads back as the same double.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "platform/text/CompositeFormat.h"
#include "platform/text/NumberFormat.h"

namespace {

// The composite result stops at 16 MiB; one item adds at most an alignment of 1,000,000.
constexpr size_t kMaxComposite = (16u << 20) + 1000000;

// A numeric text is its literals, its digits (309 integer digits at most, a precision of 10,000),
// and the zeros that "%" and "‰" shift in: a few bytes per byte of format.
size_t MaxNumberText(std::string_view format) { return 4 * format.size() + 12000; }

template <class T>
void FormatNumber(T value, std::string_view format) {
    try {
        if (Text::NumberFormat::Format(value, format).size() > MaxNumberText(format)) __builtin_trap();
    } catch (const Text::FormatError&) {
    }
}

void CheckRoundTrip(double value) {
    if (!std::isfinite(value)) return;
    const std::string text = Text::NumberFormat::Format(value, "R");
    if (std::strtod(text.c_str(), nullptr) != value) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view format(reinterpret_cast<const char*>(data), size);
    double picked = 0.0;
    if (size >= sizeof picked) std::memcpy(&picked, data, sizeof picked);
    try {
        const std::string out = Text::CompositeFormat::Format(
            format, 42, -7, std::int8_t{-1}, std::numeric_limits<std::uint64_t>::max(),
            std::numeric_limits<std::int64_t>::min(), 2.5, -0.0, std::numeric_limits<double>::quiet_NaN(),
            -std::numeric_limits<double>::infinity(), 1e308, 5e-324, 0.1f, "text", "中文", true, picked);
        if (out.size() > kMaxComposite) __builtin_trap();
    } catch (const Text::FormatError&) {
    }
    FormatNumber(picked, format);
    FormatNumber(static_cast<float>(picked), format);
    FormatNumber(1234.5678, format);
    FormatNumber(-0.001, format);
    FormatNumber(std::int16_t{-12345}, format);
    FormatNumber(std::numeric_limits<std::uint64_t>::max(), format);
    CheckRoundTrip(picked);
    return 0;
}
