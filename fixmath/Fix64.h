#pragma once
// Fix64: the battle simulation's number. A signed fixed-point value in one 64-bit integer with 12
// fractional bits (value = rawValue / 4096). All arithmetic is integer arithmetic, so a battle gives
// the same bits on every device; which operation wraps, which rounds down and which truncates is
// part of the contract and must not be "improved".
//
//   Fix64 speed(2.5f);                       // raw 10240
//   Fix64 step = speed * BattleFix64Utils::frameDelta;
//   Fix64 s = Fix64::Sin(Fix64::PI / 4);
//
// Rules a caller can get wrong:
// - + and - wrap modulo 2^64, silently. × rounds toward negative infinity and ÷ truncates toward
//   zero; both leave the fast 64-bit path for a wide exact one when needed and then raise
//   Engine::OverflowError when the result does not fit. A dividend below 2^51 raw divided by zero
//   gives 0; a larger one raises Engine::DivideByZeroError.
// - The conversion from float is implicit (as in the original), the one to float too; an int turns
//   into a Fix64 implicitly only through float, which rounds above 2^24. Write Fix64(n) for exact.
// - Comparisons exist in the original's forms only: ==/!= with Fix64, int and float, >/< with
//   Fix64, int and float, >=/<= with Fix64. `x >= 1` does not compile; write `x >= Fix64(1)`.
// - Equals(Fix64) is raw equality. The original's Equals(object) is the template overload: any
//   other type (float and int included) answers false, as a boxed value of another type would.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "fixmath/Decimal.h"
#include "fixmath/detail/RawMath.h"

namespace BattleSystem {

class Fix64 final {
public:
    // Named raw constants.
    static constexpr std::int32_t FRACTIONAL_PLACES = 12;
    static constexpr std::int64_t ONE = 4096;
    static constexpr std::int64_t Pi = 12867;
    static constexpr std::int64_t PiTimes2 = 25736;
    static constexpr std::int64_t Rad2deg = 234683;

    // Shared values (defined below the class).
    static const Fix64 One;        // raw 4096
    static const Fix64 Zero;       // raw 0
    static const Fix64 PI;         // raw 12867, 3.141357421875
    static const Fix64 PITimes2;   // raw 25736
    static const Fix64 PIOver180;  // raw 72, one raw step above Deg2Rad
    static const Fix64 Rad2Deg;    // the whole number 234683 (not 57.29578)
    static const Fix64 Deg2Rad;    // raw 71
    static const Fix64 Rad2Deg2;   // 12867.0 × 2.0 ÷ 360.0 in this type's arithmetic: raw 292795
    static const Decimal Precision;  // 0.000244140625, one raw step

    // Sine of 0 to 90 whole degrees in raw units. Data, not a formula: keep every entry as it is.
    static constexpr std::array<std::int32_t, 91> SIN_TABLE = {
        0,    71,   142,  214,  285,  357,  428,  499,  570,  641,  711,  781,  851,  921,  990,  1060,
        1128, 1197, 1265, 1333, 1400, 1468, 1534, 1600, 1665, 1730, 1795, 1859, 1922, 1985, 2048, 2109,
        2170, 2230, 2290, 2349, 2407, 2464, 2521, 2577, 2632, 2686, 2740, 2793, 2845, 2896, 2946, 2995,
        3043, 3091, 3137, 3183, 3227, 3271, 3313, 3355, 3395, 3434, 3473, 3510, 3547, 3582, 3616, 3649,
        3681, 3712, 3741, 3770, 3797, 3823, 3849, 3872, 3895, 3917, 3937, 3956, 3974, 3991, 4006, 4020,
        4033, 4045, 4056, 4065, 4073, 4080, 4086, 4090, 4093, 4095, 4096};

    // The value times 4096. Public like the original's field; Set and FromRaw say the same.
    std::int64_t rawValue = 0;

    constexpr Fix64() = default;
    // Exact: raw = value × 4096.
    explicit constexpr Fix64(int value) : rawValue(std::int64_t{value} * ONE) {}
    // value × 4096 truncated toward zero; infinities (and NaN) give the smallest raw value, finite
    // values beyond the range saturate.
    constexpr Fix64(float value) : rawValue(ToRaw(value)) {}
    explicit constexpr Fix64(double value) : rawValue(ToRaw(value)) {}
    // raw = value shifted left by 12 (wrapping above 2^51).
    explicit constexpr Fix64(std::int64_t value) : rawValue(detail::ShiftLeft(value, 12)) {}
    // value × 4096 truncated toward zero; Engine::OverflowError outside the 64-bit raw range.
    explicit Fix64(const Decimal& value);

    static constexpr Fix64 FromRaw(std::int64_t rawValue) { return Fix64(RawTag{}, rawValue); }
    constexpr void Set(std::int64_t rwValue) { rawValue = rwValue; }

    // The raw forms of the other operand types used by every mixed operation.
    static constexpr std::int64_t ToRaw(int n) { return std::int64_t{n} * ONE; }
    static constexpr std::int64_t ToRaw(float f) { return detail::ScaleToRaw(f); }
    static constexpr std::int64_t ToRaw(double d) { return detail::ScaleToRaw(d); }

    // Conversions out.
    constexpr operator float() const { return static_cast<float>(rawValue) * (1.0f / 4096.0f); }
    // Through float, truncated (saturating beyond the 32-bit range): above 4096 in magnitude the
    // float rounding of the raw value can move the result by one.
    explicit constexpr operator int() const { return detail::FloatToInt32Saturated(AsFloat()); }
    // raw shifted right by 12: rounds toward negative infinity.
    explicit constexpr operator std::int64_t() const { return rawValue >> 12; }
    explicit constexpr operator double() const { return static_cast<double>(rawValue) * (1.0 / 4096.0); }
    // Exact.
    explicit operator Decimal() const;

    constexpr float AsFloat() const { return static_cast<float>(*this); }
    constexpr int AsInt() const { return static_cast<int>(*this); }

    // The product of two raw values, rounded toward negative infinity. Within the 64-bit product
    // range this is (xl × yl) >> 12; beyond it the exact 128-bit product is used, which gives the
    // same result as the original's "both in 32 bits" fast path wherever that path applies (an
    // arithmetic shift of an exact product is its floor). Engine::OverflowError beyond 64 bits.
    static constexpr std::int64_t MulRaw(std::int64_t xl, std::int64_t yl) {
        std::int64_t product = 0;
        if (!__builtin_mul_overflow(xl, yl, &product)) [[likely]] return product >> 12;
        const detail::Int128 wide = (static_cast<detail::Int128>(xl) * yl) >> 12;
        if (wide > detail::kInt64Max || wide < detail::kInt64Min) detail::ThrowOverflow();
        return static_cast<std::int64_t>(wide);
    }

    // The quotient of two raw values, truncated toward zero. |xl| < 2^51: (xl × 4096) ÷ yl, 0 for a
    // zero divisor. Otherwise exact 128-bit division: Engine::DivideByZeroError for a zero divisor,
    // Engine::OverflowError for a quotient beyond 64 bits.
    static constexpr std::int64_t DivRaw(std::int64_t xl, std::int64_t yl) {
        if (xl > -kFastDivLimit && xl < kFastDivLimit) [[likely]] return yl == 0 ? 0 : (xl * ONE) / yl;
        if (yl == 0) detail::ThrowDivideByZero();
        const detail::Int128 wide = (static_cast<detail::Int128>(xl) * ONE) / yl;
        if (wide > detail::kInt64Max || wide < detail::kInt64Min) detail::ThrowOverflow();
        return static_cast<std::int64_t>(wide);
    }

    // Arithmetic. Mixed operands are converted to raw first (ToRaw).
    friend constexpr Fix64 operator+(Fix64 x, Fix64 y) { return FromRaw(detail::WrapAdd(x.rawValue, y.rawValue)); }
    friend constexpr Fix64 operator+(Fix64 x, int n) { return FromRaw(detail::WrapAdd(x.rawValue, ToRaw(n))); }
    friend constexpr Fix64 operator+(int n, Fix64 x) { return FromRaw(detail::WrapAdd(ToRaw(n), x.rawValue)); }
    friend constexpr Fix64 operator+(Fix64 x, float f) { return FromRaw(detail::WrapAdd(x.rawValue, ToRaw(f))); }
    friend constexpr Fix64 operator+(float f, Fix64 x) { return FromRaw(detail::WrapAdd(ToRaw(f), x.rawValue)); }
    friend constexpr Fix64 operator+(Fix64 x, double d) { return FromRaw(detail::WrapAdd(x.rawValue, ToRaw(d))); }
    friend constexpr Fix64 operator+(double d, Fix64 x) { return FromRaw(detail::WrapAdd(ToRaw(d), x.rawValue)); }

    friend constexpr Fix64 operator-(Fix64 x, Fix64 y) { return FromRaw(detail::WrapSub(x.rawValue, y.rawValue)); }
    friend constexpr Fix64 operator-(Fix64 x, int n) { return FromRaw(detail::WrapSub(x.rawValue, ToRaw(n))); }
    friend constexpr Fix64 operator-(int n, Fix64 x) { return FromRaw(detail::WrapSub(ToRaw(n), x.rawValue)); }
    friend constexpr Fix64 operator-(Fix64 x, float f) { return FromRaw(detail::WrapSub(x.rawValue, ToRaw(f))); }
    friend constexpr Fix64 operator-(float f, Fix64 x) { return FromRaw(detail::WrapSub(ToRaw(f), x.rawValue)); }
    friend constexpr Fix64 operator-(Fix64 x, double d) { return FromRaw(detail::WrapSub(x.rawValue, ToRaw(d))); }
    friend constexpr Fix64 operator-(double d, Fix64 x) { return FromRaw(detail::WrapSub(ToRaw(d), x.rawValue)); }

    friend constexpr Fix64 operator*(Fix64 x, Fix64 y) { return FromRaw(MulRaw(x.rawValue, y.rawValue)); }
    friend constexpr Fix64 operator*(Fix64 x, int n) { return FromRaw(MulRaw(x.rawValue, ToRaw(n))); }
    friend constexpr Fix64 operator*(int n, Fix64 x) { return FromRaw(MulRaw(ToRaw(n), x.rawValue)); }
    friend constexpr Fix64 operator*(Fix64 x, float f) { return FromRaw(MulRaw(x.rawValue, ToRaw(f))); }
    friend constexpr Fix64 operator*(float f, Fix64 x) { return FromRaw(MulRaw(ToRaw(f), x.rawValue)); }
    friend constexpr Fix64 operator*(Fix64 x, double d) { return FromRaw(MulRaw(x.rawValue, ToRaw(d))); }
    friend constexpr Fix64 operator*(double d, Fix64 x) { return FromRaw(MulRaw(ToRaw(d), x.rawValue)); }

    friend constexpr Fix64 operator/(Fix64 x, Fix64 y) { return FromRaw(DivRaw(x.rawValue, y.rawValue)); }
    friend constexpr Fix64 operator/(Fix64 x, int n) { return FromRaw(DivRaw(x.rawValue, ToRaw(n))); }
    friend constexpr Fix64 operator/(int n, Fix64 x) { return FromRaw(DivRaw(ToRaw(n), x.rawValue)); }
    friend constexpr Fix64 operator/(Fix64 x, float f) { return FromRaw(DivRaw(x.rawValue, ToRaw(f))); }
    friend constexpr Fix64 operator/(float f, Fix64 x) { return FromRaw(DivRaw(ToRaw(f), x.rawValue)); }
    friend constexpr Fix64 operator/(Fix64 x, double d) { return FromRaw(DivRaw(x.rawValue, ToRaw(d))); }
    friend constexpr Fix64 operator/(double d, Fix64 x) { return FromRaw(DivRaw(ToRaw(d), x.rawValue)); }

    // raw x − (raw x ÷ raw y, truncated) × raw y; x itself when raw y is 0.
    friend constexpr Fix64 operator%(Fix64 x, Fix64 y) {
        if (y.rawValue == 0) return x;
        if (y.rawValue == -1) return FromRaw(0);  // the formula's value; avoids the trapping MIN ÷ -1
        return FromRaw(x.rawValue % y.rawValue);
    }

    friend constexpr Fix64 operator-(Fix64 x) { return FromRaw(detail::WrapNeg(x.rawValue)); }

    friend constexpr bool operator==(Fix64 x, Fix64 y) { return x.rawValue == y.rawValue; }
    friend constexpr bool operator==(Fix64 x, int n) { return x.rawValue == ToRaw(n); }
    friend constexpr bool operator==(int n, Fix64 x) { return ToRaw(n) == x.rawValue; }
    // Not a form of its own in the original, where a float compares through the implicit
    // conversion; spelled out so that C++ does not truncate the float to int instead.
    friend constexpr bool operator==(Fix64 x, float f) { return x.rawValue == ToRaw(f); }
    friend constexpr bool operator==(float f, Fix64 x) { return ToRaw(f) == x.rawValue; }
    friend constexpr bool operator!=(Fix64 x, Fix64 y) { return !(x == y); }
    friend constexpr bool operator!=(Fix64 x, int n) { return !(x == n); }
    friend constexpr bool operator!=(int n, Fix64 x) { return !(n == x); }
    friend constexpr bool operator!=(Fix64 x, float f) { return !(x == f); }
    friend constexpr bool operator!=(float f, Fix64 x) { return !(f == x); }

    friend constexpr bool operator>(Fix64 x, Fix64 y) { return x.rawValue > y.rawValue; }
    friend constexpr bool operator>(Fix64 x, int n) { return x.rawValue > ToRaw(n); }
    friend constexpr bool operator>(Fix64 x, float f) { return x.rawValue > ToRaw(f); }
    friend constexpr bool operator<(Fix64 x, Fix64 y) { return x.rawValue < y.rawValue; }
    friend constexpr bool operator<(Fix64 x, int n) { return x.rawValue < ToRaw(n); }
    friend constexpr bool operator<(Fix64 x, float f) { return x.rawValue < ToRaw(f); }
    friend constexpr bool operator>=(Fix64 x, Fix64 y) { return x.rawValue >= y.rawValue; }
    friend constexpr bool operator<=(Fix64 x, Fix64 y) { return x.rawValue <= y.rawValue; }

    // Shift counts are taken modulo 64; >> is arithmetic.
    friend constexpr Fix64 operator>>(Fix64 x, int amount) { return FromRaw(detail::ShiftRight(x.rawValue, amount)); }
    friend constexpr Fix64 operator<<(Fix64 x, int amount) { return FromRaw(detail::ShiftLeft(x.rawValue, amount)); }

    // Compound forms of any binary operator above (x += 1.5f, x *= y, x >>= 2).
    template <class T> constexpr Fix64& operator+=(const T& y) { return *this = *this + y; }
    template <class T> constexpr Fix64& operator-=(const T& y) { return *this = *this - y; }
    template <class T> constexpr Fix64& operator*=(const T& y) { return *this = *this * y; }
    template <class T> constexpr Fix64& operator/=(const T& y) { return *this = *this / y; }
    constexpr Fix64& operator%=(Fix64 y) { return *this = *this % y; }
    constexpr Fix64& operator>>=(int amount) { return *this = *this >> amount; }
    constexpr Fix64& operator<<=(int amount) { return *this = *this << amount; }

    // In-place operations of the simulation's inner loops.
    constexpr void add(Fix64 y) { rawValue = detail::WrapAdd(rawValue, y.rawValue); }
    constexpr void subtract(Fix64 y) { rawValue = detail::WrapSub(rawValue, y.rawValue); }
    constexpr void ride(Fix64 y) { rawValue = MulRaw(rawValue, y.rawValue); }
    constexpr void division(Fix64 y) { rawValue = DivRaw(rawValue, y.rawValue); }
    constexpr void remainder(Fix64 x) { *this = *this % x; }
    constexpr void rightShift(int amount) { rawValue = detail::ShiftRight(rawValue, amount); }

    // b if b ≤ a, else a.
    static constexpr Fix64 Min(Fix64 a, Fix64 b) { return b <= a ? b : a; }
    // The upper bound is tested first: with minValue above maxValue, values above maxValue give
    // maxValue and all others minValue.
    static constexpr Fix64 Clamp(Fix64 value, Fix64 minValue, Fix64 maxValue) {
        if (value > maxValue) return maxValue;
        if (value < minValue) return minValue;
        return value;
    }
    static constexpr Fix64 Clamp01(Fix64 value) {
        if (value < FromRaw(0)) return FromRaw(0);
        if (value > FromRaw(ONE)) return FromRaw(ONE);
        return value;
    }
    // Raises Engine::OverflowError for the smallest raw value, which has no non-negative twin.
    static constexpr Fix64 Abs(Fix64 value) {
        if (value.rawValue == detail::kInt64Min) detail::ThrowAbsOverflow();
        return FromRaw(value.rawValue < 0 ? -value.rawValue : value.rawValue);
    }
    // The original's second form: `source` is not used.
    template <class Source>
    static constexpr Fix64 Abs(Fix64 value, const Source& /*source*/) { return Abs(value); }
    static constexpr int Sign(Fix64 value) { return value.rawValue < 0 ? -1 : (value.rawValue > 0 ? 1 : 0); }
    // Toward negative infinity: the 12 low bits cleared.
    static constexpr Fix64 Floor(Fix64 value) { return FromRaw(value.rawValue & ~(ONE - 1)); }
    static constexpr Fix64 Ceiling(Fix64 value) {
        return (value.rawValue & (ONE - 1)) == 0 ? value : Floor(value) + FromRaw(ONE);
    }
    // a + (b − a) × Clamp01(t).
    static constexpr Fix64 Lerp(Fix64 a, Fix64 b, Fix64 t) { return a + (b - a) * Clamp01(t); }
    // In degrees; reads BattleFix64Utils::threeSix and ::angle5 at each call.
    static Fix64 LerpAngle(Fix64 a, Fix64 b, Fix64 t);

    // Square by halving the exponent; every × is this type's multiplication. A negative exponent
    // gives One ÷ Pow(x, −y). Engine::ArgumentError for −2147483648, whose negation is itself.
    static constexpr Fix64 Pow(Fix64 x, int y) {
        if (y == 0) return FromRaw(ONE);
        if (y < 0) {
            if (y == std::numeric_limits<int>::min()) detail::ThrowPowExponentOutOfRange();
            return FromRaw(ONE) / Pow(x, -y);
        }
        if (y == 1) return x;
        const Fix64 h = Pow(x, y >> 1);
        return (y & 1) != 0 ? (x * h) * h : h * h;
    }

    // Newton's iteration on raw values: g = (raw + 4096) >> 1, then `numberIterations` times
    // g = ((raw × 4096) ÷ g + g) >> 1. Engine::ArithmeticError "sqrt error" for a negative value and
    // "Overflow" when the iteration overflows (raw of 2^51 or more, or a start beyond the range).
    static constexpr Fix64 Sqrt(Fix64 f, int numberIterations) {
        const std::int64_t raw = f.rawValue;
        if (raw < 0) detail::ThrowArithmetic("sqrt error");
        if (raw == 0) return FromRaw(0);
        std::int64_t s = detail::WrapAdd(raw, ONE);
        std::int64_t g = s >> 1;
        for (int k = 0; k < numberIterations; ++k) {
            // raw × 4096 leaves 64 bits here; the original then iterates on wrapped garbage.
            if (raw >= kFastDivLimit) detail::ThrowArithmetic("Overflow");
            s = detail::WrapAdd((raw * ONE) / g, g);
            g = s >> 1;
        }
        if (s < 0) detail::ThrowArithmetic("Overflow");
        return FromRaw(g);
    }
    // 8 iterations up to 100.0, 12 up to 1000.0, 16 above.
    static constexpr Fix64 Sqrt(Fix64 f) {
        const std::int64_t raw = f.rawValue;
        return Sqrt(f, raw <= 409600 ? 8 : (raw <= 4096000 ? 12 : 16));
    }

    // Table sine of an angle in radians, whole degrees (interpolated by tenths from 1 to 9 degrees).
    static constexpr Fix64 Sin(Fix64 i) {
        std::int64_t x = i.rawValue;
        if (x < 0) {
            // Same as adding 2π until non-negative, without looping 2^50 times for huge angles.
            x %= PiTimes2;
            if (x < 0) x += PiTimes2;
        }
        if (x > PiTimes2) x %= PiTimes2;  // exactly 2π stays
        const std::int64_t t = (x * 100000000) & ~(ONE - 1);
        const std::int64_t deg = t / 7145244444;  // 0 to 360
        // The tenths value: deg − ((deg × 10) >> 12), which is deg itself in this range, so only 1
        // to 9 degrees interpolate. The original passes 0 instead at five exact angles; they fall
        // on 0, 90, 180, 270 and 360 degrees, where the result is the same.
        const std::int64_t j = deg - ((deg * 10) >> 12);
        if (deg <= 90) return SinLookup(deg, j);
        if (deg <= 180) return SinLookup(180 - deg, j);
        if (deg <= 270) return -SinLookup(deg - 180, j);
        return -SinLookup(360 - deg, j);
    }
    // Sin(i + raw 6435): 6435, not 6434.
    static constexpr Fix64 Cos(Fix64 i) { return Sin(i + FromRaw(6435)); }
    // Sin ÷ Cos with this type's division, so a zero cosine gives 0.
    static constexpr Fix64 Tan(Fix64 i) { return Sin(i) / Cos(i); }
    // Polynomial arcsine. Engine::ArithmeticError "Bad Asin Input:<|F|>" when |F| > 1.
    static constexpr Fix64 Asin(Fix64 F) {
        const bool negative = F < FromRaw(0);
        const Fix64 a = Abs(F);
        if (a.rawValue > ONE) detail::ThrowBadAsinInput(a.rawValue);
        // As the system stands every coefficient multiplies a to the first power.
        const Fix64 s = ((FromRaw(35) * a) + (FromRaw(346) * a)) - ((FromRaw(146) * a) + (FromRaw(877) * a)) +
                        FromRaw(6433);
        const Fix64 result = FromRaw(Pi) / 2 - Sqrt(FromRaw(ONE) - a) * s;
        return negative ? -result : result;
    }
    static constexpr Fix64 Atan(Fix64 F) { return Asin(F / Sqrt(F * F + FromRaw(ONE))); }
    // F1 is the y part, F2 the x part.
    static constexpr Fix64 Atan2(Fix64 F1, Fix64 F2) {
        if (F1.rawValue == 0 && F2.rawValue == 0) return FromRaw(0);
        if (F2 > FromRaw(0)) return Atan(F1 / F2);
        if (F2 < FromRaw(0)) {
            const Fix64 r = Atan(Abs(F1 / F2));
            return F1 < FromRaw(0) ? -(FromRaw(Pi) - r) : FromRaw(Pi) - r;
        }
        return F1 > FromRaw(0) ? FromRaw(Pi) / 2 : -(FromRaw(Pi) / 2);
    }

    // Nearest whole number, ties to even; non-finite or out-of-range input gives −2147483648.
    static int RoundToInt(float f);

    // Shortest text that reads back as AsFloat() ("1.5", "-2", "2.2517998E+15").
    std::string ToString() const;
    // AsFloat() formatted by a standard or custom numeric format string ("F2", "0.00", "P0"), as
    // Text::NumberFormat formats a float. Engine::ArgumentError for a format a float rejects
    // ("D", "X", a precision above 10000).
    std::string ToString(std::string_view format) const;
    // AsFloat() rounded to `round` decimal places (0 to 15, ties to even) in double precision, then
    // as ToString(). Engine::ArgumentError for other counts.
    std::string ToStringRound(int round) const;

    constexpr bool Equals(Fix64 other) const { return rawValue == other.rawValue; }
    template <class T>
        requires(!std::same_as<std::remove_cvref_t<T>, Fix64>)
    constexpr bool Equals(const T& /*other*/) const {
        return false;
    }
    constexpr int CompareTo(Fix64 other) const {
        return rawValue < other.rawValue ? -1 : (rawValue > other.rawValue ? 1 : 0);
    }
    // Low 32 bits of the raw value XOR its high 32 bits.
    constexpr std::int32_t GetHashCode() const { return detail::Hash64(rawValue); }

private:
    struct RawTag {};
    constexpr Fix64(RawTag, std::int64_t raw) : rawValue(raw) {}

    static constexpr std::int64_t kFastDivLimit = std::int64_t{1} << 51;

    // Raw i: whole degrees 0 to 90; raw j: tenths of a degree, interpolating for 1 to 9.
    static constexpr Fix64 SinLookup(std::int64_t i, std::int64_t j) {
        const std::int64_t here = SIN_TABLE[static_cast<std::size_t>(i)];
        if (j > 0 && j <= 9 && i <= 89) {
            const std::int64_t next = SIN_TABLE[static_cast<std::size_t>(i) + 1];
            return FromRaw(here + ((((next - here) * ONE) / 10) * j >> 12));
        }
        return FromRaw(here);
    }
};

inline constexpr Fix64 Fix64::One = Fix64::FromRaw(4096);
inline constexpr Fix64 Fix64::Zero = Fix64::FromRaw(0);
inline constexpr Fix64 Fix64::PI = Fix64::FromRaw(Fix64::Pi);
inline constexpr Fix64 Fix64::PITimes2 = Fix64::FromRaw(Fix64::PiTimes2);
inline constexpr Fix64 Fix64::PIOver180 = Fix64::FromRaw(72);
inline constexpr Fix64 Fix64::Rad2Deg = Fix64::FromRaw(Fix64::Rad2deg * Fix64::ONE);
inline constexpr Fix64 Fix64::Deg2Rad = Fix64::FromRaw(71);
inline constexpr Fix64 Fix64::Rad2Deg2 = Fix64(12867.0) * Fix64(2.0) / Fix64(360.0);
inline constexpr Decimal Fix64::Precision = Decimal(detail::UInt128{244140625}, 12, false);

}  // namespace BattleSystem

template <>
struct std::hash<BattleSystem::Fix64> {
    std::size_t operator()(BattleSystem::Fix64 value) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(value.GetHashCode()));
    }
};
