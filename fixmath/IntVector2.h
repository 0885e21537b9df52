#pragma once
// IntVector2: a two-dimensional vector of 32-bit integers (grid cells, pixel offsets). All
// arithmetic wraps modulo 2^32 and a zero divisor gives 0.
//
// Mind the odd ones, kept from the original because battle code relies on them: Magnitude is the
// squared length (no square root) and Distance the squared distance; Normalize divides by that
// squared length, so only a unit vector along an axis survives and every longer vector becomes
// (0, 0). Equals of any other type answers false.

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

#include "fixmath/detail/RawMath.h"

namespace BattleSystem {

class IntVector2 final {
public:
    std::int32_t x = 0;
    std::int32_t y = 0;

    static const IntVector2 Zero;

    constexpr IntVector2() = default;
    constexpr IntVector2(std::int32_t x, std::int32_t y) : x(x), y(y) {}
    constexpr IntVector2(const IntVector2& v) = default;
    constexpr IntVector2& operator=(const IntVector2& v) = default;

    // Index 0 is x; every other index is y.
    constexpr std::int32_t& operator[](int index) { return index == 0 ? x : y; }
    constexpr const std::int32_t& operator[](int index) const { return index == 0 ? x : y; }

    friend constexpr IntVector2 operator+(IntVector2 a, IntVector2 b) {
        return {detail::WrapAdd32(a.x, b.x), detail::WrapAdd32(a.y, b.y)};
    }
    friend constexpr IntVector2 operator-(IntVector2 a, IntVector2 b) {
        return {detail::WrapSub32(a.x, b.x), detail::WrapSub32(a.y, b.y)};
    }
    friend constexpr IntVector2 operator-(IntVector2 a, std::int32_t n) {
        return {detail::WrapSub32(a.x, n), detail::WrapSub32(a.y, n)};
    }
    friend constexpr IntVector2 operator*(std::int32_t d, IntVector2 a) { return a * d; }
    friend constexpr IntVector2 operator*(IntVector2 a, std::int32_t d) {
        return {detail::WrapMul32(a.x, d), detail::WrapMul32(a.y, d)};
    }
    // Truncated; (0, 0) for a zero divisor.
    friend constexpr IntVector2 operator/(IntVector2 a, std::int32_t d) {
        return {detail::WrapDiv32(a.x, d), detail::WrapDiv32(a.y, d)};
    }
    friend constexpr bool operator==(IntVector2 a, IntVector2 b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(IntVector2 a, IntVector2 b) { return !(a == b); }

    // x² + y², wrapping.
    static constexpr std::int32_t SqrMagnitude(IntVector2 a) {
        return detail::WrapAdd32(detail::WrapMul32(a.x, a.x), detail::WrapMul32(a.y, a.y));
    }
    // The same value as SqrMagnitude: no square root.
    static constexpr std::int32_t Magnitude(IntVector2 a) { return SqrMagnitude(a); }
    // The squared distance.
    static constexpr std::int32_t Distance(IntVector2 a, IntVector2 b) { return SqrMagnitude(a - b); }

    // Divides each component by Magnitude(this) when that is positive.
    constexpr void Normalize() {
        const std::int32_t m = Magnitude(*this);
        if (m > 0) {
            x = detail::WrapDiv32(x, m);
            y = detail::WrapDiv32(y, m);
        }
    }
    constexpr IntVector2 GetNormalized() const {
        IntVector2 copy = *this;
        copy.Normalize();
        return copy;
    }

    constexpr bool Equals(IntVector2 other) const { return *this == other; }
    template <class T>
        requires(!std::same_as<std::remove_cvref_t<T>, IntVector2>)
    constexpr bool Equals(const T& /*other*/) const {
        return false;
    }
    // x + y, wrapping.
    constexpr std::int32_t GetHashCode() const { return detail::WrapAdd32(x, y); }
    // "x:<x> y:<y>" in decimal.
    std::string ToString() const;
};

inline constexpr IntVector2 IntVector2::Zero{0, 0};

}  // namespace BattleSystem
