#pragma once
// FixVector3: the battle simulation's three-dimensional fixed-point vector.
//
//   FixVector3 p(Fix64(1), Fix64(2), Fix64(3));
//   FixVector3 q = p * BattleFix64Utils::half;   // plain products: wrap, never fail
//
// Unlike FixVector2, × by a Fix64 is the plain raw product here (wrapping, no wide fallback); only
// ÷ uses the Fix64 division with its wide path and errors. Normalize has no `wee` threshold. The
// member Distance(b) overwrites this vector with this − b before it measures. Dot and Reflect work
// on two FixVector2 values, as in the original. Equals of any other type answers false.

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

#include "fixmath/Fix64.h"
#include "fixmath/FixVector2.h"
#include "fixmath/detail/RawMath.h"

namespace BattleSystem {

class FixVector3 final {
public:
    Fix64 x;
    Fix64 y;
    Fix64 z;

    static const FixVector3 Zero;

    constexpr FixVector3() = default;
    constexpr FixVector3(Fix64 x, Fix64 y, Fix64 z) : x(x), y(y), z(z) {}
    constexpr FixVector3(const FixVector3& v) = default;
    constexpr FixVector3& operator=(const FixVector3& v) = default;

    // Index 0 is x, 1 is y; every other index is z.
    constexpr Fix64& operator[](int index) { return index == 0 ? x : (index == 1 ? y : z); }
    constexpr const Fix64& operator[](int index) const { return index == 0 ? x : (index == 1 ? y : z); }

    constexpr void Set(Fix64 newX, Fix64 newY, Fix64 newZ) {
        x = newX;
        y = newY;
        z = newZ;
    }
    constexpr void Set(const FixVector3& fixVector) { *this = fixVector; }

    constexpr void add(const FixVector3& add) {
        x.add(add.x);
        y.add(add.y);
        z.add(add.z);
    }
    constexpr void subtract(const FixVector3& sub) {
        x.subtract(sub.x);
        y.subtract(sub.y);
        z.subtract(sub.z);
    }
    constexpr void ride(const FixVector3& ride) {
        x.rawValue = detail::PlainMul(x.rawValue, ride.x.rawValue);
        y.rawValue = detail::PlainMul(y.rawValue, ride.y.rawValue);
        z.rawValue = detail::PlainMul(z.rawValue, ride.z.rawValue);
    }
    constexpr void ride(Fix64 ride) {
        x.rawValue = detail::PlainMul(x.rawValue, ride.rawValue);
        y.rawValue = detail::PlainMul(y.rawValue, ride.rawValue);
        z.rawValue = detail::PlainMul(z.rawValue, ride.rawValue);
    }

    friend constexpr FixVector3 operator+(const FixVector3& a, const FixVector3& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr FixVector3 operator-(const FixVector3& a, const FixVector3& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend constexpr FixVector3 operator*(Fix64 d, const FixVector3& a) { return a * d; }
    friend constexpr FixVector3 operator*(const FixVector3& a, Fix64 d) {
        return {Fix64::FromRaw(detail::PlainMul(a.x.rawValue, d.rawValue)),
                Fix64::FromRaw(detail::PlainMul(a.y.rawValue, d.rawValue)),
                Fix64::FromRaw(detail::PlainMul(a.z.rawValue, d.rawValue))};
    }
    friend constexpr FixVector3 operator/(const FixVector3& a, Fix64 d) { return {a.x / d, a.y / d, a.z / d}; }
    friend constexpr bool operator==(const FixVector3& a, const FixVector3& b) {
        return a.x.rawValue == b.x.rawValue && a.y.rawValue == b.y.rawValue && a.z.rawValue == b.z.rawValue;
    }
    friend constexpr bool operator!=(const FixVector3& a, const FixVector3& b) { return !(a == b); }

    // Overwrites this vector with this − b, then returns its length.
    constexpr Fix64 Distance(const FixVector3& b) {
        subtract(b);
        return Fix64::Sqrt(SqrMagnitude(*this));
    }
    static constexpr Fix64 SqrMagnitude(const FixVector3& a) {
        return Fix64::FromRaw(SquareSum(a.x.rawValue, a.y.rawValue, a.z.rawValue));
    }
    static constexpr Fix64 Magnitude(const FixVector3& a) { return Fix64::Sqrt(SqrMagnitude(a)); }
    static constexpr Fix64 Distance(const FixVector3& a, const FixVector3& b) {
        return Fix64::Sqrt(Fix64::FromRaw(SquareSum(detail::WrapSub(a.x.rawValue, b.x.rawValue),
                                                    detail::WrapSub(a.y.rawValue, b.y.rawValue),
                                                    detail::WrapSub(a.z.rawValue, b.z.rawValue))));
    }

    // Multiplies by the reciprocal of the length; a zero vector stays.
    constexpr void Normalize() {
        const std::int64_t s = SquareSum(x.rawValue, y.rawValue, z.rawValue);
        if (s == 0) return;
        const std::int64_t inv = detail::PlainDiv(Fix64::ONE, Fix64::Sqrt(Fix64::FromRaw(s)).rawValue);
        ride(Fix64::FromRaw(inv));
    }
    constexpr FixVector3 GetNormalized() const {
        FixVector3 copy = *this;
        copy.Normalize();
        return copy;
    }

    // Per component: plain product(to, factor) + plain product(from, One − factor); not clamped.
    static constexpr FixVector3 Lerp(const FixVector3& from, const FixVector3& to, Fix64 factor) {
        const std::int64_t f = factor.rawValue;
        const std::int64_t rest = detail::WrapSub(Fix64::ONE, f);
        auto mix = [&](const Fix64& a, const Fix64& b) {
            return Fix64::FromRaw(detail::WrapAdd(detail::PlainMul(b.rawValue, f), detail::PlainMul(a.rawValue, rest)));
        };
        return {mix(from.x, to.x), mix(from.y, to.y), mix(from.z, to.z)};
    }

    // Plain product(lhs.x, rhs.x) + plain product(lhs.y, rhs.y).
    static constexpr Fix64 Dot(const FixVector2& lhs, const FixVector2& rhs) {
        return Fix64::FromRaw(detail::WrapAdd(detail::PlainMul(lhs.x.rawValue, rhs.x.rawValue),
                                              detail::PlainMul(lhs.y.rawValue, rhs.y.rawValue)));
    }
    // Each component: inDirection + ((−2 × d × inNormal) >> 12) in raw 64-bit arithmetic, with
    // d = Dot(inNormal, inDirection).
    static constexpr FixVector2 Reflect(const FixVector2& inDirection, const FixVector2& inNormal) {
        const std::int64_t d = Dot(inNormal, inDirection).rawValue;
        const std::int64_t scale = detail::WrapMul(-2, d);
        return {Fix64::FromRaw(detail::WrapAdd(inDirection.x.rawValue, detail::PlainMul(scale, inNormal.x.rawValue))),
                Fix64::FromRaw(detail::WrapAdd(inDirection.y.rawValue, detail::PlainMul(scale, inNormal.y.rawValue)))};
    }

    constexpr bool Equals(const FixVector3& other) const { return *this == other; }
    template <class T>
        requires(!std::same_as<std::remove_cvref_t<T>, FixVector3>)
    constexpr bool Equals(const T& /*other*/) const {
        return false;
    }
    // Sum (32-bit, wrapping) of the component hashes.
    constexpr std::int32_t GetHashCode() const {
        return detail::WrapAdd32(detail::WrapAdd32(x.GetHashCode(), y.GetHashCode()), z.GetHashCode());
    }
    // "x:<x> y:<y> z:<z>" with the Fix64 texts.
    std::string ToString() const;

private:
    static constexpr std::int64_t SquareSum(std::int64_t a, std::int64_t b, std::int64_t c) {
        return detail::WrapAdd(detail::WrapAdd(detail::PlainMul(a, a), detail::PlainMul(b, b)), detail::PlainMul(c, c));
    }
};

inline constexpr FixVector3 FixVector3::Zero{Fix64::FromRaw(0), Fix64::FromRaw(0), Fix64::FromRaw(0)};

}  // namespace BattleSystem
