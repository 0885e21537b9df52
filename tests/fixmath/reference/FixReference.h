/*
 * Computes the expected result of an operation on raw values in which 4096 stands for 1.0. Wrap
 * and Checked sit at the bottom: the first folds a wide result back into 64 bits, the second
 * throws RefError when it does not fit. MulRaw and DivRaw build on Checked and carry the scalar
 * functions; PlainMul and PlainDiv wrap instead and carry the vector ones, of which the
 * normalising and moving ones still call Sqrt and can throw. Intermediate results are rounded, so
 * the order of operations is part of the result.
 */
#pragma once
// An independent reference for the fixed-point arithmetic, written for the tests only.
//
// Every function works on raw 64-bit values and follows the algorithms as they are stated,
// in the plainest form: 128-bit integers for anything that could overflow, wrapping by explicit
// reduction modulo 2^64, floor division written out, the Sin loop as a loop. It shares no code with
// fixmath/ (not even its detail helpers), so a fault there cannot hide here. It is slow on purpose.
//
// Where the implementation decided something the original leaves open or gets wrong, the reference
// encodes the same decision and says so: NaN converts like infinity, Sqrt raises "Overflow" when
// raw × 4096 leaves 64 bits, Abs of the smallest value raises an overflow, % by raw −1 is 0, Pow of
// exponent −2^31 is an argument error, and float-to-int conversions saturate.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace FixReference {

using i64 = std::int64_t;
using i128 = __int128;

enum class ErrorKind { None = 0, Overflow = 1, DivideByZero = 2, Arithmetic = 3, Argument = 4 };

struct RefError {
    ErrorKind kind;
    std::string message;
};

inline constexpr i64 kMin = std::numeric_limits<i64>::min();
inline constexpr i64 kMax = std::numeric_limits<i64>::max();

// Reduces any 128-bit value modulo 2^64 into the signed 64-bit range.
inline i64 Wrap(i128 v) {
    // % keeps the sign of v, hence two corrections: -1 becomes 2^64 - 1 and then -1 again, while
    // 2^63 passes kMax and becomes kMin.
    i128 m = v % (static_cast<i128>(1) << 64);
    if (m < 0) m += static_cast<i128>(1) << 64;
    if (m > static_cast<i128>(kMax)) m -= static_cast<i128>(1) << 64;
    return static_cast<i64>(m);
}

inline i64 Checked(i128 v) {
    if (v > kMax || v < kMin) throw RefError{ErrorKind::Overflow, ""};
    return static_cast<i64>(v);
}

// floor(a / b) for b > 0.
inline i128 FloorDiv(i128 a, i128 b) {
    i128 q = a / b;
    if (a % b != 0 && a < 0) q -= 1;
    return q;
}

inline bool In32(i64 v) { return v >= -2147483648LL && v <= 2147483647LL; }

inline i64 Add(i64 a, i64 b) { return Wrap(static_cast<i128>(a) + b); }
inline i64 Sub(i64 a, i64 b) { return Wrap(static_cast<i128>(a) - b); }
inline i64 Neg(i64 a) { return Wrap(-static_cast<i128>(a)); }

inline i64 MulRaw(i64 x, i64 y) {
    // Two 32-bit factors give at most 2^62, so this product cannot overflow, and the shift floors
    // like the wide path: -1 times 1 gives -1.
    if (In32(x) && In32(y)) return (x * y) >> 12;
    return Checked(FloorDiv(static_cast<i128>(x) * y, 4096));
}

inline i64 DivRaw(i64 x, i64 y) {
    // Up to 2^51 - 1 the scaled dividend stays below 2^63, so no check is needed. The size of x
    // also decides what a zero divisor does: 0 here, DivideByZero beyond.
    if (x >= -2251799813685247LL && x <= 2251799813685247LL) {
        if (y == 0) return 0;
        return static_cast<i64>(static_cast<i128>(x) * 4096 / y);
    }
    if (y == 0) throw RefError{ErrorKind::DivideByZero, ""};
    return Checked(static_cast<i128>(x) * 4096 / y);  // C++ division truncates toward zero
}

inline i64 Mod(i64 x, i64 y) {
    if (y == 0) return x;
    const i128 q = static_cast<i128>(x) / y;
    return Wrap(static_cast<i128>(x) - q * y);
}

inline i64 Shr(i64 a, int amount) { return static_cast<i64>(FloorDiv(a, static_cast<i128>(1) << (amount & 63))); }
inline i64 Shl(i64 a, int amount) { return Wrap(static_cast<i128>(a) * (static_cast<i128>(1) << (amount & 63))); }

inline i64 FromInt(int n) { return static_cast<i64>(n) * 4096; }

template <class F>
i64 FromFloating(F f) {
    if (std::isinf(f) || std::isnan(f)) return kMin;
    const long double scaled = static_cast<long double>(f) * 4096.0L;
    if (scaled >= 9223372036854775808.0L) return kMax;
    if (scaled <= -9223372036854775808.0L) return kMin;
    return static_cast<i64>(std::trunc(scaled));
}

inline float ToFloat(i64 raw) { return std::ldexp(static_cast<float>(raw), -12); }
inline double ToDouble(i64 raw) { return std::ldexp(static_cast<double>(raw), -12); }
inline int ToInt(i64 raw) {
    // The float keeps 24 significant bits, so large values round before truncation: 16777217 ×
    // 4096 comes back as 16777216. Raw -1 gives 0 here but -1 in ToLong, which floors.
    const float t = std::trunc(ToFloat(raw));
    if (t >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (t < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}
inline i64 ToLong(i64 raw) { return static_cast<i64>(FloorDiv(raw, 4096)); }

inline i64 Abs(i64 a) {
    if (a == kMin) throw RefError{ErrorKind::Overflow, ""};
    return a < 0 ? -a : a;
}
inline int Sign(i64 a) { return a < 0 ? -1 : (a > 0 ? 1 : 0); }
inline i64 Floor(i64 a) { return static_cast<i64>(FloorDiv(a, 4096) * 4096); }
inline i64 Ceiling(i64 a) { return a % 4096 == 0 ? a : Add(Floor(a), 4096); }
inline i64 Min(i64 a, i64 b) { return b <= a ? b : a; }
inline i64 Clamp(i64 v, i64 lo, i64 hi) { return v > hi ? hi : (v < lo ? lo : v); }
inline i64 Clamp01(i64 v) { return Clamp(v, 0, 4096); }
inline i64 Lerp(i64 a, i64 b, i64 t) { return Add(a, MulRaw(Sub(b, a), Clamp01(t))); }

inline i64 LerpAngle(i64 a, i64 b, i64 t, i64 threeSix, i64 angle5) {
    const i64 d = Sub(b, a);
    i64 r = Sub(d, MulRaw(Floor(DivRaw(d, threeSix)), threeSix));
    // DivRaw truncates, so a small negative difference can leave r below zero: d = -1 with
    // threeSix = 1474560 gives quotient 0 and r = -1, clamped to 0.
    r = Clamp(r, 0, threeSix);
    // Takes the shorter way round: with a full turn of 360 and angle5 of 180, going from 10 to 350
    // makes r 340, which becomes -20, and half weight ends at 0.
    if (r > angle5) r = Sub(r, threeSix);
    return Add(a, MulRaw(r, Clamp01(t)));
}

inline i64 Pow(i64 x, int y) {
    if (y == 0) return 4096;
    // Must precede the negation below, since -y does not fit an int for this value.
    if (y == std::numeric_limits<int>::min()) throw RefError{ErrorKind::Argument, ""};
    // A power that rounds to 0 gives 0 rather than an error, because DivRaw(4096, 0) takes the
    // small-dividend branch.
    if (y < 0) return DivRaw(4096, Pow(x, -y));
    if (y == 1) return x;
    const i64 h = Pow(x, y / 2);
    return (y % 2 == 1) ? MulRaw(MulRaw(x, h), h) : MulRaw(h, h);
}

// Newton's method from (f + 4096) / 2, averaging g with f / g. For f = 16384 (4.0), g runs 10240,
// 8396, 8194, 8192, which is 2.0.
inline i64 Sqrt(i64 f, int iterations) {
    if (f < 0) throw RefError{ErrorKind::Arithmetic, "sqrt error"};
    if (f == 0) return 0;
    i64 s = Add(f, 4096);
    i64 g = Shr(s, 1);
    for (int k = 0; k < iterations; ++k) {
        const i128 numerator = static_cast<i128>(f) * 4096;
        if (numerator > kMax) throw RefError{ErrorKind::Arithmetic, "Overflow"};
        s = Add(static_cast<i64>(numerator / g), g);
        g = Shr(s, 1);
    }
    // Matters when no iteration runs: an f above kMax - 4096 has then wrapped s negative, and the
    // overflow test inside the loop was never reached.
    if (s < 0) throw RefError{ErrorKind::Arithmetic, "Overflow"};
    return g;
}
inline i64 Sqrt(i64 f) { return Sqrt(f, f <= 409600 ? 8 : (f <= 4096000 ? 12 : 16)); }

inline constexpr int kSinTable[91] = {
    0,    71,   142,  214,  285,  357,  428,  499,  570,  641,  711,  781,  851,  921,  990,  1060, 1128, 1197, 1265,
    1333, 1400, 1468, 1534, 1600, 1665, 1730, 1795, 1859, 1922, 1985, 2048, 2109, 2170, 2230, 2290, 2349, 2407, 2464,
    2521, 2577, 2632, 2686, 2740, 2793, 2845, 2896, 2946, 2995, 3043, 3091, 3137, 3183, 3227, 3271, 3313, 3355, 3395,
    3434, 3473, 3510, 3547, 3582, 3616, 3649, 3681, 3712, 3741, 3770, 3797, 3823, 3849, 3872, 3895, 3917, 3937, 3956,
    3974, 3991, 4006, 4020, 4033, 4045, 4056, 4065, 4073, 4080, 4086, 4090, 4093, 4095, 4096};

inline i64 SinLookup(i64 i, i64 j) {
    // Entry i + 1 must exist, hence the limit of 89; otherwise j is ignored. For i = 30 and j = 5
    // the step is 61 * 4096 / 10 = 24985, and the result 2048 + 30 = 2078.
    if (j > 0 && j <= 9 && i <= 89) {
        const i64 step = ((kSinTable[i + 1] - kSinTable[i]) * 4096) / 10;
        return kSinTable[i] + Shr(step * j, 12);
    }
    return kSinTable[i];
}

// The loop form of the angle reduction: only call it with angles whose loop is short.
inline i64 Sin(i64 raw) {
    i64 x = raw;
    while (x < 0) x += 25736;
    if (x > 25736) x = x % 25736;
    const i64 t = Floor(x * 100000000);
    const i64 deg = t / 7145244444LL;
    i64 j = deg - Shr(deg * 10, 12);
    if (x == 0 || x == 6434 || x == 12867 || x == 19302 || x == 25736) j = 0;
    if (deg <= 90) return SinLookup(deg, j);
    if (deg <= 180) return SinLookup(180 - deg, j);
    if (deg <= 270) return -SinLookup(deg - 180, j);
    return -SinLookup(360 - deg, j);
}
inline i64 Cos(i64 raw) { return Sin(Add(raw, 6435)); }
// A zero cosine would give 0, not an error, because a sine lies well within DivRaw's small range.
inline i64 Tan(i64 raw) { return DivRaw(Sin(raw), Cos(raw)); }

inline i64 Asin(i64 f) {
    const bool negative = f < 0;
    const i64 a = Abs(f);
    if (a > 4096) throw RefError{ErrorKind::Arithmetic, "Bad Asin Input:"};
    const i64 s = Add(Sub(Add(MulRaw(35, a), MulRaw(346, a)), Add(MulRaw(146, a), MulRaw(877, a))), 6433);
    const i64 result = Sub(DivRaw(12867, 8192), MulRaw(Sqrt(Sub(4096, a)), s));
    return negative ? Neg(result) : result;
}
// Squaring limits the range: f = 2^32 gives MulRaw 2^52, too large for Sqrt, which throws.
inline i64 Atan(i64 f) { return Asin(DivRaw(f, Sqrt(Add(MulRaw(f, f), 4096)))); }
inline i64 Atan2(i64 y, i64 x) {
    if (y == 0 && x == 0) return 0;
    if (x > 0) return Atan(DivRaw(y, x));
    if (x < 0) {
        const i64 r = Atan(Abs(DivRaw(y, x)));
        const i64 result = Sub(12867, r);
        return y < 0 ? Neg(result) : result;
    }
    return y > 0 ? 6433 : -6433;
}

inline std::int32_t Hash(i64 v) {
    const std::uint64_t u = static_cast<std::uint64_t>(v);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(u & 0xFFFFFFFFu) ^ static_cast<std::uint32_t>(u >> 32));
}

// The vectors' plain arithmetic.
inline i64 PlainMul(i64 a, i64 b) { return Shr(Wrap(static_cast<i128>(a) * b), 12); }
inline i64 PlainDiv(i64 a, i64 b) {
    if (b == 0) return 0;
    const i128 q = static_cast<i128>(Shl(a, 12)) / b;
    return Wrap(q);
}
// The products wrap before their shift, so the sum can come out negative for large components;
// Sqrt then throws "sqrt error".
inline i64 SquareSum(i64 dx, i64 dy) { return Add(PlainMul(dy, dy), PlainMul(dx, dx)); }

struct V2 {
    i64 x, y;
};
struct V3 {
    i64 x, y, z;
};

inline V2 Normalize2(V2 v, i64 wee) {
    const i64 s = SquareSum(v.x, v.y);
    // Short vectors also land here: a component up to 63 squares to less than 4096 and shifts to
    // 0.
    if (s == 0) return v;
    const i64 len = Sqrt(s);
    if (len < wee) return v;
    const i64 inv = PlainDiv(4096, len);
    return {PlainMul(v.x, inv), PlainMul(v.y, inv)};
}

inline V2 MoveTowards(V2 current, V2 target, i64 m) {
    const i64 dx = Sub(target.x, current.x), dy = Sub(target.y, current.y);
    const i64 s = SquareSum(dx, dy);
    if (s == 0 || (m >= 0 && s <= PlainMul(m, m))) return target;
    // q is the distance in steps of m. With m = 0 it is 0 and PlainDiv then returns 0, so the
    // point stays; a negative m moves it away from the target.
    const i64 q = PlainDiv(Sqrt(s), m);
    return {Add(current.x, PlainDiv(dx, q)), Add(current.y, PlainDiv(dy, q))};
}

inline i64 SquareSum3(V3 v) { return Add(Add(PlainMul(v.x, v.x), PlainMul(v.y, v.y)), PlainMul(v.z, v.z)); }

inline V3 Normalize3(V3 v) {
    const i64 s = SquareSum3(v);
    if (s == 0) return v;
    const i64 inv = PlainDiv(4096, Sqrt(s));
    return {PlainMul(v.x, inv), PlainMul(v.y, inv), PlainMul(v.z, inv)};
}

inline V3 Lerp3(V3 from, V3 to, i64 f) {
    const i64 rest = Sub(4096, f);
    return {Add(PlainMul(to.x, f), PlainMul(from.x, rest)), Add(PlainMul(to.y, f), PlainMul(from.y, rest)),
            Add(PlainMul(to.z, f), PlainMul(from.z, rest))};
}

inline V2 Reflect(V2 dir, V2 normal) {
    const i64 d = Add(PlainMul(normal.x, dir.x), PlainMul(normal.y, dir.y));
    // Computes dir - 2(dir·normal)normal, which assumes a normal of length 4096: (4096, -4096) on
    // (0, 4096) gives d = -4096, twice = 8192 and the result (4096, 4096).
    const i64 twice = Wrap(static_cast<i128>(-2) * d);
    return {Add(dir.x, Shr(Wrap(static_cast<i128>(twice) * normal.x), 12)),
            Add(dir.y, Shr(Wrap(static_cast<i128>(twice) * normal.y), 12))};
}

}  // namespace FixReference
