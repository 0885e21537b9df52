#pragma once
// NormalVector2: a two-dimensional vector of 32-bit floats for presentation-side directions. It is
// outside the deterministic arithmetic: never feed it back into the battle simulation.
//
// Mind Normalize: it multiplies by 1 ÷ (x² + y²), dividing by the squared length rather than the
// length (so (3, 4) becomes (0.12, 0.16)); only unit vectors come out unit length. Vectors whose
// squared length is below 0.0001 stay as they are.
// Equals(NormalVector2) follows float Equals (NaN equals NaN, 0 equals -0), matching GetHashCode;
// == is plain float equality. Equals of any other type answers false.

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

namespace BattleSystem {

class NormalVector2 final {
public:
    float x = 0.0f;
    float y = 0.0f;

    static const NormalVector2 Zero;

    constexpr NormalVector2() = default;
    constexpr NormalVector2(float x, float y) : x(x), y(y) {}
    constexpr NormalVector2(int x, int y) : x(static_cast<float>(x)), y(static_cast<float>(y)) {}
    constexpr NormalVector2(const NormalVector2& v) = default;
    constexpr NormalVector2& operator=(const NormalVector2& v) = default;

    // Index 0 is x; every other index is y.
    constexpr float& operator[](int index) { return index == 0 ? x : y; }
    constexpr const float& operator[](int index) const { return index == 0 ? x : y; }

    friend constexpr NormalVector2 operator+(NormalVector2 a, NormalVector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr NormalVector2 operator-(NormalVector2 a, NormalVector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr NormalVector2 operator-(NormalVector2 a, int n) {
        return {a.x - static_cast<float>(n), a.y - static_cast<float>(n)};
    }
    friend constexpr NormalVector2 operator*(float d, NormalVector2 a) { return {a.x * d, a.y * d}; }
    friend constexpr NormalVector2 operator*(NormalVector2 a, float d) { return {a.x * d, a.y * d}; }
    friend constexpr NormalVector2 operator/(NormalVector2 a, float d) { return {a.x / d, a.y / d}; }
    friend constexpr bool operator==(NormalVector2 a, NormalVector2 b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(NormalVector2 a, NormalVector2 b) { return !(a == b); }

    static constexpr float SqrMagnitude(NormalVector2 a) { return a.x * a.x + a.y * a.y; }
    static float Magnitude(NormalVector2 a);
    static float Distance(NormalVector2 a, NormalVector2 b) { return Magnitude(a - b); }

    constexpr void Normalize() {
        const float s = x * x + y * y;
        if (s == 0.0f || s < 9.9999997e-05f) return;
        const float inv = 1.0f / s;
        x *= inv;
        y *= inv;
    }
    constexpr NormalVector2 GetNormalized() const {
        NormalVector2 copy = *this;
        copy.Normalize();
        return copy;
    }

    bool Equals(NormalVector2 other) const;
    template <class T>
        requires(!std::same_as<std::remove_cvref_t<T>, NormalVector2>)
    constexpr bool Equals(const T& /*other*/) const {
        return false;
    }
    // Sum of the float hashes: the bit pattern, with both zeros and all NaNs folded together.
    std::int32_t GetHashCode() const;
    // "x:<x> y:<y>" with the shortest float texts.
    std::string ToString() const;
};

inline constexpr NormalVector2 NormalVector2::Zero{0.0f, 0.0f};

}  // namespace BattleSystem
