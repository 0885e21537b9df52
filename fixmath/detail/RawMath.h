#pragma once
// Integer building blocks of the fixed-point types. Not for game code: use Fix64 and the vectors.
//
// The battle simulation wraps on overflow in many places (sums, the vectors' plain products). Signed
// overflow is undefined in C++, so every wrapping operation here is done in unsigned arithmetic and
// converted back, which C++20 defines as modulo 2^64. The results are the same bits on every
// compiler and under the sanitizers.

#include <cstdint>
#include <limits>

namespace BattleSystem::detail {

using Int128 = __int128;
using UInt128 = unsigned __int128;

inline constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

constexpr std::int64_t WrapAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

constexpr std::int64_t WrapSub(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

constexpr std::int64_t WrapMul(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

constexpr std::int64_t WrapNeg(std::int64_t a) {
    return static_cast<std::int64_t>(0u - static_cast<std::uint64_t>(a));
}

// Shift counts are taken modulo 64, as the original's 64-bit shifts do.
constexpr std::int64_t ShiftLeft(std::int64_t a, int amount) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << (amount & 63));
}

// Arithmetic shift: C++20 defines >> on negative values as rounding toward negative infinity.
constexpr std::int64_t ShiftRight(std::int64_t a, int amount) { return a >> (amount & 63); }

// Truncating 64-bit division that wraps for kInt64Min / -1 instead of trapping.
constexpr std::int64_t WrapDiv(std::int64_t a, std::int64_t b) {
    return b == -1 ? WrapNeg(a) : a / b;
}

// The vectors' plain product: the 64-bit product, wrapping, shifted right arithmetically by 12.
constexpr std::int64_t PlainMul(std::int64_t a, std::int64_t b) { return WrapMul(a, b) >> 12; }

// The vectors' plain quotient: a shifted left by 12 (wrapping) divided by b, truncated; 0 when b is 0.
constexpr std::int64_t PlainDiv(std::int64_t a, std::int64_t b) {
    return b == 0 ? 0 : WrapDiv(ShiftLeft(a, 12), b);
}

// The plain square sum of (dx, dy): plain product dy·dy plus plain product dx·dx, wrapping.
constexpr std::int64_t PlainSquareSum(std::int64_t dx, std::int64_t dy) {
    return WrapAdd(PlainMul(dy, dy), PlainMul(dx, dx));
}

// Float or double times 4096 truncated toward zero. The scaling by a power of two is exact, so only
// the truncation rounds. Non-finite values give the smallest raw value (the infinity rule; NaN is
// treated the same way); finite values beyond the range saturate.
template <class F>
constexpr std::int64_t ScaleToRaw(F value) {
    if (!(value - value == value - value)) return kInt64Min;  // infinity or NaN, constexpr-friendly
    const F scaled = value * F(4096);
    if (scaled >= F(9223372036854775808.0)) return kInt64Max;
    if (scaled <= F(-9223372036854775808.0)) return kInt64Min;
    return static_cast<std::int64_t>(scaled);  // in range: truncation toward zero is defined
}

// Float to 32-bit integer, truncated, saturating outside the 32-bit range.
constexpr std::int32_t FloatToInt32Saturated(float value) {
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Low 32 bits XOR high 32 bits of a 64-bit value.
constexpr std::int32_t Hash64(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) ^ static_cast<std::uint32_t>(bits >> 32));
}

constexpr std::int32_t WrapAdd32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr std::int32_t WrapSub32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

constexpr std::int32_t WrapMul32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Truncating division, 0 for a zero divisor, wrapping for the smallest value divided by -1.
constexpr std::int32_t WrapDiv32(std::int32_t a, std::int32_t b) {
    if (b == 0) return 0;
    if (b == -1) return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
    return a / b;
}

// Error paths are out of line so that the inline arithmetic stays small and allocation-free.
[[noreturn]] void ThrowOverflow();
[[noreturn]] void ThrowDivideByZero();
[[noreturn]] void ThrowArithmetic(const char* message);
[[noreturn]] void ThrowBadAsinInput(std::int64_t magnitudeRaw);
[[noreturn]] void ThrowAbsOverflow();
[[noreturn]] void ThrowPowExponentOutOfRange();

}  // namespace BattleSystem::detail
