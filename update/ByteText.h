#pragma once
// ByteText: the byte-count and percentage texts of the boot screen and the download log lines.
//
//     ByteText::FormatBytes(1536)        // "2 KB"
//     ByteText::FormatBytes(5242880)     // "5.0 MB"
//     ByteText::RoundHalfAway(42.5f)     // "43"
//
// Single-precision arithmetic, as the texts have always been computed, so a dialog shows the same
// figures on every platform. Any thread.

#include <cstdint>
#include <string>

namespace Game::AOT {

class ByteText final {
public:
    ByteText() = delete;

    // One decimal and " MB" from 1,048,576 bytes, the integer and " B" below 1024 (negative counts
    // included), else whole " KB"; halves away from zero.
    static std::string FormatBytes(int64_t bytes);

    // `value` written to the nearest whole number, halves away from zero; "0" for a value that is
    // not finite, never "-0".
    static std::string RoundHalfAway(float value);
};

}  // namespace Game::AOT
