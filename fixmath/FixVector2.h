#pragma once
// FixVector2: the battle simulation's two-dimensional position, direction and velocity.
//
//   FixVector2 pos(1, 2);
//   pos.add(velocity);                                    // in place, no copy
//   pos = FixVector2::MoveTowards(pos, target, speed);
//
// Two kinds of arithmetic live here and which one an operation uses is part of the contract:
// - Fix64 arithmetic (operators ×, ÷, DistanceSquared, Lerp): wide fallback, overflow errors.
// - Plain raw arithmetic (the in-place ride/division, Dot, the lengths, Normalize, MoveTowards):
//   64-bit products that wrap and shift right by 12, quotients that give 0 for a zero divisor.
//   These never fail except through Fix64::Sqrt (a wrapped negative square sum gives "sqrt error",
//   a square sum of 2^51 raw or more gives "Overflow").
// Misuse to watch for: the member Distance(b) overwrites this vector with this − b before it
// measures; use the static Distance(a, b) to keep both.
// Equals(FixVector2) compares components; Equals of any other type answers false (the original's
// Equals(object) with a boxed value of another type).

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

#include "fixmath/BattleFix64Utils.h"
#include "fixmath/Fix64.h"
#include "fixmath/detail/RawMath.h"

namespace BattleSystem {

class FixVector2 final {
public:
    Fix64 x;
    Fix64 y;

    static const FixVector2 Zero;
    static const FixVector2 UnitX;  // (1.0, 0.0)

    constexpr FixVector2() = default;
    constexpr FixVector2(Fix64 x, Fix64 y) : x(x), y(y) {}
    constexpr FixVector2(float x, float y) : x(x), y(y) {}
    constexpr FixVector2(double x, double y) : x(Fix64(x)), y(Fix64(y)) {}
    constexpr FixVector2(Fix64 x, int y) : x(x), y(Fix64(y)) {}
    constexpr FixVector2(int x, int y) : x(Fix64(x)), y(Fix64(y)) {}
    constexpr FixVector2(const FixVector2& v) = default;
    constexpr FixVector2& operator=(const FixVector2& v) = default;

    // Index 0 is x; every other index is y.
    constexpr Fix64& operator[](int index) { return index == 0 ? x : y; }
    constexpr const Fix64& operator[](int index) const { return index == 0 ? x : y; }

    constexpr void Set(Fix64 newX, Fix64 newY) {
        x = newX;
        y = newY;
    }
    constexpr void Set(const FixVector2& fix) { *this = fix; }

    // In place, raw sums and differences (wrapping).
    constexpr void add(Fix64 addX, Fix64 addY) {
        x.add(addX);
        y.add(addY);
    }
    constexpr void add(const FixVector2& add) { this->add(add.x, add.y); }
    constexpr void add2(const FixVector2& add) { this->add(add.x, add.y); }
    constexpr void subtract(const FixVector2& sub) {
        x.subtract(sub.x);
        y.subtract(sub.y);
    }
    // Becomes add − sub.
    constexpr void subsource(const FixVector2& add, const FixVector2& sub) {
        x = add.x - sub.x;
        y = add.y - sub.y;
    }
    // In place, plain products and quotients.
    constexpr void ride(const FixVector2& ride) {
        x.rawValue = detail::PlainMul(x.rawValue, ride.x.rawValue);
        y.rawValue = detail::PlainMul(y.rawValue, ride.y.rawValue);
    }
    constexpr void ride(Fix64 ride) {
        x.rawValue = detail::PlainMul(x.rawValue, ride.rawValue);
        y.rawValue = detail::PlainMul(y.rawValue, ride.rawValue);
    }
    constexpr void ride2(Fix64 ride) { this->ride(ride); }
    constexpr void division(const FixVector2& div) {
        x.rawValue = detail::PlainDiv(x.rawValue, div.x.rawValue);
        y.rawValue = detail::PlainDiv(y.rawValue, div.y.rawValue);
    }
    constexpr void division(Fix64 div) {
        x.rawValue = detail::PlainDiv(x.rawValue, div.rawValue);
        y.rawValue = detail::PlainDiv(y.rawValue, div.rawValue);
    }

    // Multiplies by the reciprocal of the length (so a component can differ by one raw step from a
    // direct division). Leaves a zero vector, and one shorter than BattleFix64Utils::wee, unchanged.
    void Normalize() {
        const std::int64_t s = detail::PlainSquareSum(x.rawValue, y.rawValue);
        if (s == 0) return;
        const Fix64 len = Fix64::Sqrt(Fix64::FromRaw(s));
        if (len < BattleFix64Utils::wee) return;
        const std::int64_t inv = detail::PlainDiv(Fix64::ONE, len.rawValue);
        x.rawValue = detail::PlainMul(x.rawValue, inv);
        y.rawValue = detail::PlainMul(y.rawValue, inv);
    }
    FixVector2 GetNormalized() const {
        FixVector2 copy = *this;
        copy.Normalize();
        return copy;
    }

    friend constexpr FixVector2 operator+(const FixVector2& a, const FixVector2& b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr FixVector2 operator-(const FixVector2& a, const FixVector2& b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr FixVector2 operator-(const FixVector2& a, int n) { return {a.x - n, a.y - n}; }
    friend constexpr FixVector2 operator*(Fix64 d, const FixVector2& a) { return {a.x * d, a.y * d}; }
    friend constexpr FixVector2 operator*(const FixVector2& a, Fix64 d) { return {a.x * d, a.y * d}; }
    friend constexpr FixVector2 operator/(const FixVector2& a, Fix64 d) { return {a.x / d, a.y / d}; }
    friend constexpr bool operator==(const FixVector2& a, const FixVector2& b) {
        return a.x.rawValue == b.x.rawValue && a.y.rawValue == b.y.rawValue;
    }
    friend constexpr bool operator!=(const FixVector2& a, const FixVector2& b) { return !(a == b); }

    // With the Fix64 multiplication (wide fallback, overflow errors).
    constexpr Fix64 DistanceSquared(const FixVector2& b) const {
        return (x - b.x) * (x - b.x) + (y - b.y) * (y - b.y);
    }
    // Overwrites this vector with this − b, then returns its length.
    constexpr Fix64 Distance(const FixVector2& b) {
        subtract(b);
        return Fix64::Sqrt(Fix64::FromRaw(detail::PlainSquareSum(x.rawValue, y.rawValue)));
    }
    constexpr Fix64 Dot(const FixVector2& b) const {
        return Fix64::FromRaw(
            detail::WrapAdd(detail::PlainMul(x.rawValue, b.x.rawValue), detail::PlainMul(y.rawValue, b.y.rawValue)));
    }

    static constexpr Fix64 SqrMagnitude(const FixVector2& a) {
        return Fix64::FromRaw(detail::PlainSquareSum(a.x.rawValue, a.y.rawValue));
    }
    static constexpr Fix64 Magnitude(const FixVector2& a) { return Fix64::Sqrt(SqrMagnitude(a)); }
    static constexpr Fix64 Distance(const FixVector2& a, const FixVector2& b) {
        return Fix64::Sqrt(Fix64::FromRaw(detail::PlainSquareSum(detail::WrapSub(a.x.rawValue, b.x.rawValue),
                                                                  detail::WrapSub(a.y.rawValue, b.y.rawValue))));
    }
    // from + (to − from) × t with the Fix64 multiplication; t is not clamped.
    static constexpr FixVector2 Lerp(const FixVector2& from, const FixVector2& to, Fix64 t) {
        return from + (to - from) * t;
    }
    // Steps about maxDistanceDelta toward target without overshooting: target itself when it is
    // within reach, current when maxDistanceDelta is 0, away from target when it is negative.
    static constexpr FixVector2 MoveTowards(const FixVector2& current, const FixVector2& target,
                                            Fix64 maxDistanceDelta) {
        const std::int64_t m = maxDistanceDelta.rawValue;
        const std::int64_t dx = detail::WrapSub(target.x.rawValue, current.x.rawValue);
        const std::int64_t dy = detail::WrapSub(target.y.rawValue, current.y.rawValue);
        const std::int64_t s = detail::PlainSquareSum(dx, dy);
        if (s == 0 || (m >= 0 && s <= detail::PlainMul(m, m))) return target;
        const std::int64_t dist = Fix64::Sqrt(Fix64::FromRaw(s)).rawValue;
        const std::int64_t q = detail::PlainDiv(dist, m);
        return {Fix64::FromRaw(detail::WrapAdd(current.x.rawValue, detail::PlainDiv(dx, q))),
                Fix64::FromRaw(detail::WrapAdd(current.y.rawValue, detail::PlainDiv(dy, q)))};
    }

    constexpr bool Equals(const FixVector2& other) const { return *this == other; }
    template <class T>
        requires(!std::same_as<std::remove_cvref_t<T>, FixVector2>)
    constexpr bool Equals(const T& /*other*/) const {
        return false;
    }
    // Hash of x plus hash of y (32-bit, wrapping).
    constexpr std::int32_t GetHashCode() const { return detail::WrapAdd32(x.GetHashCode(), y.GetHashCode()); }
    // "x:<x> y:<y>" with the Fix64 texts.
    std::string ToString() const;
};

inline constexpr FixVector2 FixVector2::Zero{Fix64::FromRaw(0), Fix64::FromRaw(0)};
inline constexpr FixVector2 FixVector2::UnitX{Fix64::FromRaw(Fix64::ONE), Fix64::FromRaw(0)};

}  // namespace BattleSystem
