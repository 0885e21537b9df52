#pragma once
// Equality of two byte strings of the same length that are usually short (property names, text
// keys). Lengths differ from one call to the next, so a byte loop's exit, or memcmp's dispatch
// on the length, is mispredicted at almost every call; overlapping word loads compare any length
// up to 32 bytes without a length-dependent branch beyond the first few.

#include <cstdint>
#include <cstring>

namespace Core::detail {

template <typename Word>
inline Word LoadWord(const char* at) noexcept {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Whether the `length` bytes at `a` and at `b` are equal.
inline bool ShortEquals(const char* a, const char* b, uint32_t length) noexcept {
    if (length >= 8) {
        if (length <= 16) {
            return ((LoadWord<uint64_t>(a) ^ LoadWord<uint64_t>(b)) |
                    (LoadWord<uint64_t>(a + length - 8) ^ LoadWord<uint64_t>(b + length - 8))) == 0;
        }
        if (length <= 32) {
            return ((LoadWord<uint64_t>(a) ^ LoadWord<uint64_t>(b)) | (LoadWord<uint64_t>(a + 8) ^ LoadWord<uint64_t>(b + 8)) |
                    (LoadWord<uint64_t>(a + length - 16) ^ LoadWord<uint64_t>(b + length - 16)) |
                    (LoadWord<uint64_t>(a + length - 8) ^ LoadWord<uint64_t>(b + length - 8))) == 0;
        }
        return std::memcmp(a, b, length) == 0;
    }
    if (length >= 4) {
        return ((LoadWord<uint32_t>(a) ^ LoadWord<uint32_t>(b)) |
                (LoadWord<uint32_t>(a + length - 4) ^ LoadWord<uint32_t>(b + length - 4))) == 0;
    }
    if (length == 0) return true;
    // One to three bytes: the first, middle and last cover them all.
    return a[0] == b[0] && a[length / 2] == b[length / 2] && a[length - 1] == b[length - 1];
}

}  // namespace Core::detail
