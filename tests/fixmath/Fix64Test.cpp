/*
 * Pins the exact raw results of a signed 64-bit fixed-point number with 12 fractional bits, where
 * raw 4096 stands for 1.0. Tables of cases are compared on raw values, so a rounding change of a
 * single step shows up. Addition, subtraction, negation and shifts wrap, while multiplication and
 * division raise an error when the result doesn't fit. Angle interpolation also reads writable
 * battle constants, so a test that changes one holds a guard that puts it back. Failures in roots
 * and inverse functions are turned into text first, so that the kind of error can be compared too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <unordered_set>

#include "fixmath/BattleFix64Utils.h"
#include "fixmath/Decimal.h"
#include "fixmath/Fix64.h"
#include "platform/engine/Errors.h"

namespace {

using namespace BattleSystem;
using i64 = std::int64_t;

constexpr i64 kMin = std::numeric_limits<i64>::min();
constexpr i64 kMax = std::numeric_limits<i64>::max();
// The first raw magnitude that needs the wide division: 2^51 × 4096 is 2^63, one more than kMax,
// so the scaled dividend no longer fits in 64 bits.
constexpr i64 k2Pow51 = i64{1} << 51;

// Takes the number of 1/4096 steps as it stands, without scaling, so a case can name one exact bit
// pattern.
Fix64 R(i64 raw) { return Fix64::FromRaw(raw); }

// The hot operations are usable at compile time.
static_assert((Fix64::One * Fix64::One).rawValue == 4096);
static_assert(Fix64::Rad2Deg2.rawValue == 292795);
// PI / 2 is 12867 ÷ 2 truncated to raw 6433, and that must already give the full sine of 4096.
static_assert(Fix64::Sin(Fix64::PI / 2).rawValue == 4096);
static_assert(Fix64::Sqrt(Fix64(4)).rawValue == 8192);
// The type may hold nothing besides its raw integer.
static_assert(sizeof(Fix64) == sizeof(i64));

// The constants are pinned one by one because they can't be derived from each other. PITimes2 is
// 25736, two steps more than twice PI's 12867, and PIOver180 is 72 while Deg2Rad is 71. Replacing
// one by an expression in another would shift angle results.
TEST(Fix64, SharedValuesAndConstants) {
    struct Case {
        const char* name;
        Fix64 value;
        i64 raw;
    } cases[] = {
        {"One", Fix64::One, 4096},         {"Zero", Fix64::Zero, 0},
        {"PI", Fix64::PI, 12867},          {"PITimes2", Fix64::PITimes2, 25736},
        {"PIOver180", Fix64::PIOver180, 72}, {"Rad2Deg", Fix64::Rad2Deg, 961261568},
        {"Deg2Rad", Fix64::Deg2Rad, 71},   {"Rad2Deg2", Fix64::Rad2Deg2, 292795},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.rawValue, c.raw) << c.name;
    EXPECT_EQ(Fix64::FRACTIONAL_PLACES, 12);
    EXPECT_EQ(Fix64::ONE, 4096);
    EXPECT_EQ(Fix64::Pi, 12867);
    EXPECT_EQ(Fix64::PiTimes2, 25736);
    // Differs from Rad2Deg above in case and in scale: 234683 × 4096 is the 961261568 held there.
    EXPECT_EQ(Fix64::Rad2deg, 234683);
    // One raw step is 1/4096, which is exactly 244140625 ÷ 10^12, so twelve decimal places hold it
    // without rounding.
    EXPECT_EQ(Fix64::Precision, Decimal::FromParts(244140625, 12));
    EXPECT_EQ(Fix64::Precision.ToString(), "0.000244140625");
    // One entry for each whole degree from 0 to 90, both ends included. Entries are truncated: the
    // sine of 89 degrees is about 4095.4 steps and is stored as 4095.
    EXPECT_EQ(Fix64::SIN_TABLE.size(), 91u);
    EXPECT_EQ(Fix64::SIN_TABLE[1], 71);
    EXPECT_EQ(Fix64::SIN_TABLE[30], 2048);
    EXPECT_EQ(Fix64::SIN_TABLE[89], 4095);
    EXPECT_EQ(Fix64::SIN_TABLE[90], 4096);
}

TEST(Fix64, MultiplicationRoundsDownAndDivisionTowardZero) {
    struct Case {
        const char* label;
        // Both results are raw values: the product is x × y ÷ 4096 rounded down, the quotient x ×
        // 4096 ÷ y truncated. For 2457600001 and -3 the product is -1800000.0007 steps, hence
        // -1800001.
        i64 x, y, product, quotient;
    } cases[] = {
        {"one times one", 4096, 4096, 4096, 4096},
        {"raw -1 and 0.5", -1, 2048, -1, -2},
        {"raw -1 and 2.0", -1, 8192, -2, 0},
        {"fast path, exact", 3 * 4096, -2 * 4096, -6 * 4096, -6144},
        // Beyond 32 bits: the exact product rounded down, also for negative results.
        {"wide, 600000.0 x 0.001", 2457600000, 4, 2400000, 2516582400000},
        {"wide, negative floor", 2457600001, -3, -1800001, -3355443201365},
        {"wide, both large", i64{1} << 40, i64{1} << 30, i64{1} << 58, 4194304},
        // Dividends of 2^51 and more take the exact wide division, truncated toward zero.
        {"wide division positive", i64{1} << 52, 3 * 4096, i64{3} << 52, 1501199875790165},
        {"wide division negative", -(i64{1} << 52), 3 * 4096, -(i64{3} << 52), -1501199875790165},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((R(c.x) * R(c.y)).rawValue, c.product) << c.label;
        // The static raw form must agree with the operator on the fast and the wide path alike.
        EXPECT_EQ(Fix64::MulRaw(c.x, c.y), c.product) << c.label;
        EXPECT_EQ((R(c.x) / R(c.y)).rawValue, c.quotient) << c.label;
    }
}

TEST(Fix64, ResultsBeyondSixtyFourBitsRaiseOverflow) {
    EXPECT_THROW(R(kMax) * Fix64(2), Engine::OverflowError);
    EXPECT_THROW(R(kMin) * R(kMin), Engine::OverflowError);
    // The exact result is 2^76 ÷ 2^12 = 2^64, whose low 64 bits are zero, so without the range
    // check this would pass for a plain 0.
    EXPECT_THROW(R(i64{1} << 40) * R(i64{1} << 36), Engine::OverflowError);
    EXPECT_EQ((R(kMax) * R(4096)).rawValue, kMax);  // the wide path up to the last value
    EXPECT_THROW(R(kMax) * R(4097), Engine::OverflowError);
    // Dividing by raw 1 multiplies the raw value by 4096.
    EXPECT_THROW(R(kMax) / R(1), Engine::OverflowError);
    EXPECT_THROW(R(kMin) / R(-4096), Engine::OverflowError);  // 2^63 does not fit
    // The lowest value itself is a valid quotient; the range reaches one step further down than
    // up.
    EXPECT_EQ((R(kMin) / R(4096)).rawValue, kMin);
}

// A zero divisor gives 0 as long as the dividend's raw magnitude is below 2^51, and raises from
// there on. The border is the same for both signs, although -2^51 × 4096 would still fit in 64
// bits. Pow of zero with exponent -1 relies on the quiet result.
TEST(Fix64, DivisionByZeroDependsOnTheDividend) {
    struct Case {
        const char* label;
        i64 dividend;
        bool raises;
    } cases[] = {
        {"zero", 0, false},          {"one", 4096, false},
        {"2^51 - 1", k2Pow51 - 1, false}, {"-(2^51 - 1)", -(k2Pow51 - 1), false},
        {"2^51", k2Pow51, true},      {"-2^51", -k2Pow51, true},
        {"largest", kMax, true},       {"smallest", kMin, true},
    };
    for (const auto& c : cases) {
        if (c.raises) {
            EXPECT_THROW(R(c.dividend) / Fix64::Zero, Engine::DivideByZeroError) << c.label;
        } else {
            EXPECT_EQ((R(c.dividend) / Fix64::Zero).rawValue, 0) << c.label;
        }
    }
}

TEST(Fix64, AdditionSubtractionNegationAndShiftsWrap) {
    EXPECT_EQ((R(kMax) + R(1)).rawValue, kMin);
    EXPECT_EQ((R(kMin) - R(1)).rawValue, kMax);
    EXPECT_EQ((-R(kMin)).rawValue, kMin);
    // The int 1 becomes raw 4096 before it is added, so the sum lands 4095 steps above kMin.
    EXPECT_EQ((R(kMax) + 1).rawValue, kMin + 4095);
    // Only the low six bits of the shift amount count: 64 shifts by 0, while 65 and -63 both shift
    // by 1. The right shift keeps the sign, so -1 stays -1 even after 63 places, and a left shift
    // drops the bits that leave the top.
    struct Shift {
        i64 raw;
        int amount;
        i64 right, left;
    } shifts[] = {
        {-8, 1, -4, -16},   {-1, 63, -1, kMin}, {5, 64, 5, 5},
        {5, 65, 2, 10},     {5, -63, 2, 10},    {kMin, 1, kMin / 2, 0},
    };
    for (const auto& s : shifts) {
        EXPECT_EQ((R(s.raw) >> s.amount).rawValue, s.right) << s.raw << " >> " << s.amount;
        EXPECT_EQ((R(s.raw) << s.amount).rawValue, s.left) << s.raw << " << " << s.amount;
    }
}

// The sign follows the dividend, not the divisor: raw 30720 % 8192 is 6144, and -7.5 gives -6144.
// The smallest value with raw -1 needs care because its quotient, 2^63, doesn't fit and the
// built-in % is undefined for it in C++; the result must be 0.
TEST(Fix64, RemainderTruncatesAndKeepsTheDividendForZero) {
    struct Case {
        const char* label;
        Fix64 x, y;
        i64 raw;
    } cases[] = {
        {"7.5 % 2", Fix64(7.5f), Fix64(2), 6144},
        {"-7.5 % 2", Fix64(-7.5f), Fix64(2), -6144},
        {"7.5 % -2", Fix64(7.5f), Fix64(-2), 6144},
        {"x % 0 is x", Fix64(7.5f), Fix64::Zero, 30720},
        {"smallest % raw -1", R(kMin), R(-1), 0},
    };
    for (const auto& c : cases) EXPECT_EQ((c.x % c.y).rawValue, c.raw) << c.label;
}

// An int, float or double is turned into raw steps before the arithmetic, whichever side it stands
// on. So 1 - x is 4096 − 10240 = -6144, and a fraction finer than 1/4096 is lost before the
// operation, not after it.
TEST(Fix64, MixedOperandsConvertToRawFirst) {
    const Fix64 x(2.5f);  // raw 10240
    EXPECT_EQ((x + 1).rawValue, 14336);
    EXPECT_EQ((1 + x).rawValue, 14336);
    EXPECT_EQ((1 - x).rawValue, -6144);
    EXPECT_EQ((x * 3).rawValue, 30720);
    EXPECT_EQ((3 / x).rawValue, 4915);  // 1.2 truncated
    EXPECT_EQ((x + 0.5f).rawValue, 12288);
    EXPECT_EQ((0.5f * x).rawValue, 5120);
    EXPECT_EQ((x / 0.5).rawValue, 20480);
    EXPECT_EQ((5.0 / x).rawValue, 8192);
    EXPECT_EQ((x - 0.1).rawValue, 10240 - 409);  // 0.1 × 4096 truncates to 409
    // Float converts implicitly both to and from Fix64, so the mixed comparisons also prove that
    // the overloads resolve without ambiguity.
    EXPECT_TRUE(x == Fix64(2.5f));
    EXPECT_TRUE(x != 2);
    EXPECT_TRUE(Fix64(2) == 2);
    EXPECT_TRUE(2 == Fix64(2));
    EXPECT_TRUE(x == 2.5f);
    EXPECT_TRUE(x > 2);
    EXPECT_TRUE(x < 3);
    EXPECT_TRUE(x > 2.4f);
    EXPECT_TRUE(x < 2.6f);
    EXPECT_TRUE(x >= Fix64(2.5f));
    EXPECT_TRUE(x <= Fix64(2.5f));
    Fix64 y = x;
    y += 1;
    y *= Fix64(2);
    y -= 0.5f;
    EXPECT_EQ(y.rawValue, 26624);  // (2.5 + 1) × 2 − 0.5
}

TEST(Fix64, InPlaceOperations) {
    Fix64 v(3);
    v.add(Fix64(2));
    EXPECT_EQ(v, Fix64(5));
    v.subtract(Fix64(1));
    EXPECT_EQ(v, Fix64(4));
    // ride multiplies in place: 4 × 0.5 = 2.
    v.ride(Fix64(0.5f));
    EXPECT_EQ(v, Fix64(2));
    v.division(Fix64(4));
    EXPECT_EQ(v, Fix64(0.5f));
    // Set takes a raw value, unlike the int constructor, so 7.0 has to be written out in steps.
    v.Set(7 * 4096);
    v.remainder(Fix64(4));
    EXPECT_EQ(v, Fix64(3));
    // The amount is taken modulo 64 here as well: 65 shifts by one place and halves raw 12288.
    v.rightShift(65);
    EXPECT_EQ(v.rawValue, 6144);
    Fix64 big = R(kMax);
    // In place or not, the scalar product is range checked. The ride of the vectors wraps instead.
    EXPECT_THROW(big.ride(Fix64(2)), Engine::OverflowError);
}

// Finite floats beyond the range saturate by sign, but both infinities and NaN become kMin, so
// +infinity ends up at the opposite end from 1e30. An int64 is simply shifted: 2^52 × 4096 is
// 2^64, which wraps to 0. An int fits at any value, since 2^31 × 4096 is only 2^43.
TEST(Fix64, ConversionsIn) {
    struct Case {
        const char* label;
        Fix64 value;
        i64 raw;
    } cases[] = {
        {"int -1", Fix64(-1), -4096},
        {"int max", Fix64(std::numeric_limits<int>::max()), i64{std::numeric_limits<int>::max()} * 4096},
        {"float 0.5", Fix64(0.5f), 2048},
        {"float -0.7 truncates toward zero", Fix64(-0.7f), -2867},
        {"float +inf", Fix64(std::numeric_limits<float>::infinity()), kMin},
        {"float -inf", Fix64(-std::numeric_limits<float>::infinity()), kMin},
        {"float NaN", Fix64(std::numeric_limits<float>::quiet_NaN()), kMin},
        {"float too large saturates", Fix64(1e30f), kMax},
        {"float too small saturates", Fix64(-1e30f), kMin},
        {"double 0.1", Fix64(0.1), 409},
        {"double +inf", Fix64(std::numeric_limits<double>::infinity()), kMin},
        {"double too large", Fix64(1e300), kMax},
        {"int64 shifts", Fix64(i64{5}), 20480},
        {"int64 wraps", Fix64(i64{1} << 52), 0},
        {"implicit float", [] { Fix64 f = 1.5f; return f; }(), 6144},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.rawValue, c.raw) << c.label;
}

TEST(Fix64, ConversionsOut) {
    EXPECT_EQ(R(6144).AsFloat(), 1.5f);
    const float implicitFloat = R(-2048);
    EXPECT_EQ(implicitFloat, -0.5f);
    EXPECT_EQ(static_cast<double>(R(1)), 1.0 / 4096.0);
    // The int64 conversion rounds down while the int conversion below truncates, so the two differ
    // by one on negative fractions.
    EXPECT_EQ(static_cast<i64>(R(-1)), -1);  // rounds toward negative infinity
    EXPECT_EQ(static_cast<i64>(R(8191)), 1);
    // The int conversion goes through float, which has 24 significant bits. Raw 20484095 is just
    // under 5001 × 4096 = 20484096, but floats of that size lie 2 apart, so it rounds to 20484096
    // and the result is 5001, not 5000.
    struct Case {
        const char* label;
        i64 raw;
        int expected;
    } ints[] = {
        {"truncates toward zero", -6144, -1},
        {"float rounding of the raw value", 20484095, 5001},
        {"negative twin", -20484095, -5001},
        {"saturates above", kMax, std::numeric_limits<int>::max()},
        {"saturates below", kMin, std::numeric_limits<int>::min()},
    };
    for (const auto& c : ints) {
        EXPECT_EQ(static_cast<int>(R(c.raw)), c.expected) << c.label;
        EXPECT_EQ(R(c.raw).AsInt(), c.expected) << c.label;
    }
}

// Going out to Decimal loses nothing, since a raw step needs twelve decimals at most, and trailing
// zeros are dropped: raw 4096 prints "1". Coming back truncates toward zero: -1.00025 × 4096 is
// -4097.024, hence -4097.
TEST(Fix64, DecimalConversionsAreExact) {
    EXPECT_EQ(static_cast<Decimal>(R(1)), Fix64::Precision);
    EXPECT_EQ(static_cast<Decimal>(R(-6144)).ToString(), "-1.5");
    EXPECT_EQ(static_cast<Decimal>(R(4096)).ToString(), "1");
    EXPECT_EQ(static_cast<Decimal>(R(kMin)).ToString(), "-2251799813685248");
    EXPECT_EQ(static_cast<Decimal>(R(kMax)).ToString(), "2251799813685247.999755859375");
    struct Case {
        const char* label;
        Decimal value;
        i64 raw;
    } cases[] = {
        {"0.5", Decimal::FromParts(5, 1), 2048},
        {"0.50", Decimal::FromParts(50, 2), 2048},
        {"-0.0001 truncates to zero", Decimal::FromParts(1, 4, true), 0},
        {"-1.00025 truncates toward zero", Decimal::FromParts(100025, 5, true), -4097},
        {"whole number", Decimal(i64{-3}), -12288},
        {"smallest", Decimal(-(i64{1} << 51)), kMin},
        {"tiny", Decimal::FromParts(1, 28), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Fix64(c.value).rawValue, c.raw) << c.label;
    // The accepted range is lopsided: -2^51 is exactly kMin, as the table shows, while +2^51 would
    // need raw 2^63. Out-of-range decimals raise, unlike floats, which saturate.
    EXPECT_THROW(Fix64(Decimal(i64{1} << 51)), Engine::OverflowError);
    EXPECT_THROW(Fix64(Decimal::FromParts(Decimal::CoefficientLimit - 1, 0)), Engine::OverflowError);
    // A round trip must return the same raw value at zero, around it and at both ends of the
    // range.
    for (i64 raw : {i64{0}, i64{1}, i64{-1}, i64{123456789}, kMin, kMax}) {
        EXPECT_EQ(Fix64(static_cast<Decimal>(R(raw))).rawValue, raw) << raw;
    }
}

// Floor and Ceiling return whole multiples of 4096 and respect the sign: raw -1 goes down to -4096
// but up to 0. Whole values stay as they are.
TEST(Fix64, RoundingHelpers) {
    EXPECT_EQ(Fix64::Floor(R(-1)).rawValue, -4096);
    EXPECT_EQ(Fix64::Floor(R(4096)).rawValue, 4096);
    EXPECT_EQ(Fix64::Floor(R(8191)).rawValue, 4096);
    EXPECT_EQ(Fix64::Ceiling(R(1)).rawValue, 4096);
    EXPECT_EQ(Fix64::Ceiling(R(-1)).rawValue, 0);
    EXPECT_EQ(Fix64::Ceiling(R(8192)).rawValue, 8192);
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. 0.49999997 is the float just
    // below one half; adding 0.5 to it in float arithmetic gives 1.0, so rounding by adding and
    // truncating would fail this case. Infinities, NaN and values beyond int give the smallest
    // int, while 2147483520, the largest float below 2^31, still converts.
    struct Round {
        float in;
        int out;
    } rounds[] = {
        {2.5f, 2},   {3.5f, 4},   {-2.5f, -2}, {-3.5f, -4}, {0.49999997f, 0}, {2147483520.0f, 2147483520},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::min()},
        {-std::numeric_limits<float>::infinity(), std::numeric_limits<int>::min()},
        {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<int>::min()},
        {1e10f, std::numeric_limits<int>::min()},
    };
    for (const auto& r : rounds) EXPECT_EQ(Fix64::RoundToInt(r.in), r.out) << r.in;
}

TEST(Fix64, MinClampAbsSignLerp) {
    EXPECT_EQ(Fix64::Min(Fix64(1), Fix64(2)), Fix64(1));
    EXPECT_EQ(Fix64::Min(Fix64(3), Fix64(2)), Fix64(2));
    // With crossed bounds the order of the checks shows. The upper bound is compared first: 5 is
    // above 2 and gives 2 although it is also below 10, while 1 passes that check and is then
    // raised to 10.
    struct Clamp {
        const char* label;
        int value, lo, hi, expected;
    } clamps[] = {
        {"inside", 5, 0, 10, 5},          {"below", -1, 0, 10, 0},
        {"above", 11, 0, 10, 10},         {"crossed bounds, above max", 5, 10, 2, 2},
        {"crossed bounds, otherwise", 1, 10, 2, 10},
    };
    for (const auto& c : clamps) {
        EXPECT_EQ(Fix64::Clamp(Fix64(c.value), Fix64(c.lo), Fix64(c.hi)), Fix64(c.expected)) << c.label;
    }
    EXPECT_EQ(Fix64::Clamp01(Fix64(-1)), Fix64::Zero);
    EXPECT_EQ(Fix64::Clamp01(Fix64(2)), Fix64::One);
    EXPECT_EQ(Fix64::Clamp01(Fix64(0.25f)), Fix64(0.25f));
    EXPECT_EQ(Fix64::Abs(Fix64(-1.5f)), Fix64(1.5f));
    EXPECT_EQ(Fix64::Abs(Fix64(-1.5f), "caller"), Fix64(1.5f));
    // The smallest value has no positive counterpart, so Abs raises here, whereas unary minus
    // wraps back to kMin.
    EXPECT_THROW(Fix64::Abs(R(kMin)), Engine::OverflowError);
    EXPECT_EQ(Fix64::Sign(R(-5)), -1);
    EXPECT_EQ(Fix64::Sign(Fix64::Zero), 0);
    EXPECT_EQ(Fix64::Sign(R(kMax)), 1);
    EXPECT_EQ(Fix64::Lerp(Fix64(2), Fix64(4), Fix64(0.5f)), Fix64(3));
    EXPECT_EQ(Fix64::Lerp(Fix64(2), Fix64(4), Fix64(2)), Fix64(4));   // t clamped
    EXPECT_EQ(Fix64::Lerp(Fix64(2), Fix64(4), Fix64(-1)), Fix64(2));
}

// Restores a writable battle constant when the test ends.
class ConstantGuard {
public:
    // Saves the value it finds, so it has to be created before the test writes to the field.
    explicit ConstantGuard(Fix64& field) : field_(field), saved_(field) {}
    // Also runs when an exception unwinds the test, so a changed constant can't leak into later
    // tests.
    ~ConstantGuard() { field_ = saved_; }

private:
    // Refers to the constant itself, which must outlive the guard.
    Fix64& field_;
    Fix64 saved_;
};

// The difference is brought into a single turn first, then a turn is taken off if the way round is
// too long. From 350 to 10 that leaves +20, and half of it gives 360; from 10 to 350 it leaves -20
// and gives 0. The result itself isn't folded back, so 360 and -90 are valid answers.
TEST(Fix64, LerpAngleTakesTheShortWayAndReadsTheBattleConstants) {
    struct Case {
        const char* label;
        int a, b;
        float t;
        i64 raw;
    } cases[] = {
        {"across 360 upward", 350, 10, 0.5f, 360 * 4096},
        {"across 0 downward", 10, 350, 0.5f, 0},
        {"plain", 10, 50, 0.25f, 20 * 4096},
        {"t clamped", 10, 50, 3.0f, 50 * 4096},
        {"several turns apart", 0, 730, 1.0f, 10 * 4096},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Fix64::LerpAngle(Fix64(c.a), Fix64(c.b), Fix64(c.t)).rawValue, c.raw) << c.label;
    }
    EXPECT_EQ(Fix64::LerpAngle(Fix64(0), Fix64(270), Fix64::One), Fix64(-90));
    {
        // The inner block ends this guard early, so angle5 has its old value again when threeSix
        // is tested.
        ConstantGuard guard(BattleFix64Utils::angle5);
        BattleFix64Utils::angle5 = Fix64(360);  // no turn counts as "the long way" any more
        // The difference of 340 is now kept, and half of it added to 10 makes 180.
        EXPECT_EQ(Fix64::LerpAngle(Fix64(10), Fix64(350), Fix64(0.5f)), Fix64(180));
    }
    ConstantGuard guard(BattleFix64Utils::threeSix);
    BattleFix64Utils::threeSix = Fix64(180);  // a half turn is now a whole one
    // 270 modulo the shortened turn of 180 leaves 90, where the usual turn gave -90.
    EXPECT_EQ(Fix64::LerpAngle(Fix64(0), Fix64(270), Fix64::One), Fix64(90));
}

// A negative exponent gives the reciprocal of the positive power: 2 to the -2 is 1 ÷ 4.
TEST(Fix64, Pow) {
    const Fix64 x(1.5f);
    EXPECT_EQ(Fix64::Pow(x, 0), Fix64::One);
    EXPECT_EQ(Fix64::Pow(x, 1), x);
    EXPECT_EQ(Fix64::Pow(x, -1), Fix64::One / x);
    EXPECT_EQ(Fix64::Pow(Fix64(2), 10), Fix64(1024));
    EXPECT_EQ(Fix64::Pow(Fix64(0.5f), 3), Fix64(0.125f));
    EXPECT_EQ(Fix64::Pow(Fix64(2), -2), Fix64(0.25f));
    EXPECT_EQ(Fix64::Pow(Fix64::Zero, -1), Fix64::Zero);  // One ÷ Zero with a small dividend
    // Whole values end just below 2^51, so 2^70 can't be held, and the checked multiplication
    // raises on the way.
    EXPECT_THROW(Fix64::Pow(Fix64(2), 70), Engine::OverflowError);
    // The smallest int has no positive counterpart, so this exponent can't be negated and is
    // refused as an argument.
    EXPECT_THROW(Fix64::Pow(x, std::numeric_limits<int>::min()), Engine::ArgumentError);
}

// Turns the outcome of a call into text. OverflowError has its own handler, placed first, so it
// yields a marker instead of its message. That keeps it apart from an ArithmeticError whose
// message happens to be "Overflow", which the square root raises.
template <class F>
std::string ArithmeticMessage(F&& f) {
    try {
        f();
    } catch (const Engine::OverflowError&) {
        return "<OverflowError>";
    } catch (const Engine::ArithmeticError& e) {
        return e.Message();
    }
    // Reached only if the call returns normally; exceptions of other types escape and fail the
    // test.
    return "<no error>";
}

// The root starts at the mean of the value and 1.0, then each Newton step averages the guess with
// value ÷ guess. Raw 1 starts at 2048 and runs through 1025, 514, 260, 137, 83 and 66 to 64, which
// is 1/64. With the default count the listed roots have settled.
TEST(Fix64, SquareRoot) {
    struct Case {
        const char* label;
        i64 raw;
        i64 expected;
    } cases[] = {
        {"zero", 0, 0},          {"one after 8 iterations", 4096, 4096},
        {"four", 4 * 4096, 8192}, {"twenty-five", 25 * 4096, 20480},
        {"hundred", 100 * 4096, 40960}, {"two", 2 * 4096, 5792},
        {"raw one", 1, 64},
    };
    for (const auto& c : cases) EXPECT_EQ(Fix64::Sqrt(R(c.raw)).rawValue, c.expected) << c.label;
    // The iteration count alone decides how far Newton gets.
    EXPECT_EQ(Fix64::Sqrt(Fix64(4), 0).rawValue, (4 * 4096 + 4096) >> 1);
    // A negative count behaves like zero and returns the starting guess, here raw 10240 or 2.5.
    EXPECT_EQ(Fix64::Sqrt(Fix64(4), -5).rawValue, (4 * 4096 + 4096) >> 1);
    // A single step: 16384 × 4096 ÷ 10240 is 6553, and its mean with 10240 is 8396, still above
    // the true 8192.
    EXPECT_EQ(Fix64::Sqrt(Fix64(4), 1).rawValue, (4 * 4096 * 4096 / 10240 + 10240) >> 1);
    EXPECT_EQ(ArithmeticMessage([] { Fix64::Sqrt(R(-1)); }), "sqrt error");
    // The sign is checked even when no step is to run.
    EXPECT_EQ(ArithmeticMessage([] { Fix64::Sqrt(R(kMin), 0); }), "sqrt error");
    EXPECT_EQ(ArithmeticMessage([] { Fix64::Sqrt(R(kMax), 0); }), "Overflow");  // start leaves the range
    // Each step scales the value by 4096, and 2^51 is the first raw value for which that leaves 64
    // bits. With a count of 0 the product isn't needed, so the same input passes below.
    EXPECT_EQ(ArithmeticMessage([] { Fix64::Sqrt(R(k2Pow51)); }), "Overflow");
    EXPECT_EQ(ArithmeticMessage([] { Fix64::Sqrt(R(kMax)); }), "Overflow");
    EXPECT_EQ(ArithmeticMessage([] { Fix64::Sqrt(R(k2Pow51 - 1)); }), "<no error>");
    EXPECT_EQ(ArithmeticMessage([] { Fix64::Sqrt(R(k2Pow51), 0); }), "<no error>");
}

TEST(Fix64, SineCosineTangent) {
    struct Case {
        const char* label;
        Fix64 angle;
        i64 sin, cos;
    } cases[] = {
        {"zero", Fix64::Zero, 0, 4096},
        {"pi/2", Fix64::PI / 2, 4096, 0},
        {"pi from table entry 0", Fix64::PI, 0, -4096},
        {"3pi/2", Fix64::PI * 3 / 2, -4096, 0},
        {"2pi stays", Fix64::PITimes2, 0, 4096},
        {"5 degrees interpolates", R(358), 392, 4080},
        {"15 degrees does not", R(1073), 1060, 3956},
        {"negative quarter", -(Fix64::PI / 2), -4096, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Fix64::Sin(c.angle).rawValue, c.sin) << c.label;
        EXPECT_EQ(Fix64::Cos(c.angle).rawValue, c.cos) << c.label;
    }
    // Negative and large angles come back into [0, 2π] first, however far out they are.
    for (i64 raw : {i64{-1}, i64{-25736}, i64{-25737}, i64{-1000000007}, kMin, kMin + 1, kMax, i64{25737}}) {
        // The remainder keeps the dividend's sign in C++, so a negative one is moved up by a full
        // turn: -25737 leaves -1, which becomes 25735.
        i64 reduced = raw % 25736;
        if (reduced < 0) reduced += 25736;
        EXPECT_EQ(Fix64::Sin(R(raw)).rawValue, Fix64::Sin(R(reduced)).rawValue) << raw;
    }
    // Cosine is the sine of the angle plus raw 6435, two steps more than the 6433 of PI / 2.
    EXPECT_EQ(Fix64::Cos(Fix64::Zero).rawValue, Fix64::Sin(R(6435)).rawValue);
    // kMax + 6435 wraps to kMin + 6434 before the angle is reduced, so the addition must not
    // raise.
    EXPECT_EQ(Fix64::Cos(R(kMax)).rawValue, Fix64::Sin(R(kMin + 6434)).rawValue);  // the shift wraps
    EXPECT_EQ(Fix64::Tan(Fix64::PI / 4).rawValue, 4096);
    EXPECT_EQ(Fix64::Tan(Fix64::PI / 2).rawValue, 0);  // a zero cosine gives 0
}

// These are results of an approximation, not rounded exact values: Atan(1) is 3198 where a quarter
// of pi is about 3217 steps. Atan2 builds on the same figure and shifts by PI for the left half
// plane, so (-1, -1) gives 3198 − 12867 = -9669.
TEST(Fix64, InverseTrigonometry) {
    struct Case {
        const char* label;
        Fix64 result;
        i64 raw;
    } cases[] = {
        {"Asin(1)", Fix64::Asin(Fix64::One), 6433},
        {"Asin(-1)", Fix64::Asin(-Fix64::One), -6433},
        {"Asin(0)", Fix64::Asin(Fix64::Zero), 0},
        {"Asin(0.5)", Fix64::Asin(Fix64(0.5f)), 2112},
        {"Atan(1)", Fix64::Atan(Fix64::One), 3198},
        {"Atan2(0, 0)", Fix64::Atan2(Fix64::Zero, Fix64::Zero), 0},
        {"Atan2(1, 0)", Fix64::Atan2(Fix64::One, Fix64::Zero), 6433},
        {"Atan2(-1, 0)", Fix64::Atan2(-Fix64::One, Fix64::Zero), -6433},
        {"Atan2(0, -1)", Fix64::Atan2(Fix64::Zero, -Fix64::One), 12867},
        {"Atan2(1, 1)", Fix64::Atan2(Fix64::One, Fix64::One), 3198},
        {"Atan2(-1, -1)", Fix64::Atan2(-Fix64::One, -Fix64::One), -9669},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result.rawValue, c.raw) << c.label;
    // Raw 4097 is a single step beyond 1, so the domain has no tolerance, and the message shows
    // the input in full decimal form.
    EXPECT_EQ(ArithmeticMessage([] { Fix64::Asin(R(4097)); }), "Bad Asin Input:1.000244140625");
    EXPECT_EQ(ArithmeticMessage([] { Fix64::Asin(Fix64(-2)); }), "Bad Asin Input:2");  // the magnitude
    EXPECT_EQ(ArithmeticMessage([] { Fix64::Atan(R(kMax)); }), "<OverflowError>");     // F × F
}

// Text is made from the float value. The constant tenth is raw 409, about 0.0998535, so the plain
// form shows 0.099853516 while two decimals bring back 0.10. ToStringRound drops trailing zeros
// and sends ties to the even digit.
TEST(Fix64, TextForms) {
    struct Case {
        const char* label;
        std::string text, expected;
    } cases[] = {
        {"1.5", R(6144).ToString(), "1.5"},
        {"-2", R(-8192).ToString(), "-2"},
        {"one raw step", R(1).ToString(), "0.00024414062"},
        {"tenth", BattleFix64Utils::tenth.ToString(), "0.099853516"},
        {"largest goes scientific", R(kMax).ToString(), "2.2517998E+15"},
        {"F2", R(6144).ToString("F2"), "1.50"},
        {"F2 rounds the float", BattleFix64Utils::tenth.ToString("F2"), "0.10"},
        {"F10 shows the float's digits", BattleFix64Utils::tenth.ToString("F10"), "0.0998535156"},
        {"E3", R(-1).ToString("E3"), "-2.441E-004"},
        {"N0", Fix64(1234567).ToString("N0"), "1,234,567"},
        {"P0", BattleFix64Utils::half.ToString("P0"), "50 %"},
        {"G3", R(6144 + 2048).ToString("G3"), "2"},
        {"custom", BattleFix64Utils::tenth.ToString("0.00"), "0.10"},
        {"custom sections", Fix64(-3).ToString("0;(0)"), "(3)"},
        {"custom text without placeholders", R(1).ToString("{"), "{"},
        {"round to 2", BattleFix64Utils::tenth.ToStringRound(2), "0.1"},
        {"round ties to even", Fix64(2.25f).ToStringRound(1), "2.2"},
        {"round 0", Fix64(2.5f).ToStringRound(0), "2"},
        {"round 0 up", Fix64(3.5f).ToStringRound(0), "4"},
        {"round 15", Fix64(1.5f).ToStringRound(15), "1.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.label;
    EXPECT_THROW(R(1).ToString("d"), Engine::ArgumentError);  // integers only
    EXPECT_THROW(R(1).ToString("X8"), Engine::ArgumentError);
    EXPECT_THROW(R(1).ToString("F10001"), Engine::ArgumentError);
    // Rounding accepts 0 to 15 digits; the neighbours on both sides are refused.
    EXPECT_THROW(R(1).ToStringRound(16), Engine::ArgumentError);
    EXPECT_THROW(R(1).ToStringRound(-1), Engine::ArgumentError);
}

TEST(Fix64, EqualityComparisonAndHash) {
    const Fix64 a(1.5f);
    EXPECT_TRUE(a.Equals(Fix64(1.5f)));
    EXPECT_FALSE(a.Equals(Fix64(2)));
    // Equals demands the same type, although a == 1.5f would convert and be true, so the argument
    // must not slip through the implicit conversion from float.
    EXPECT_FALSE(a.Equals(1.5f));  // another type, as a boxed float would be
    EXPECT_FALSE(a.Equals(6144));
    EXPECT_FALSE(a.Equals(std::string("1.5")));
    EXPECT_EQ(a.CompareTo(Fix64(2)), -1);
    EXPECT_EQ(a.CompareTo(Fix64(1.5f)), 0);
    EXPECT_EQ(a.CompareTo(Fix64(1)), 1);
    // The hash is the exclusive or of the upper and lower 32 bits. Both halves of -1 are all ones
    // and cancel to 0, and 1 and 2^32 share the hash 1, so equal hashes don't mean equal values.
    struct Hash {
        i64 raw;
        std::int32_t hash;
    } hashes[] = {
        {1, 1}, {-1, 0}, {i64{1} << 32, 1}, {0x123456789ABCDEF0, 0x12345678 ^ static_cast<std::int32_t>(0x9ABCDEF0)}};
    for (const auto& h : hashes) EXPECT_EQ(R(h.raw).GetHashCode(), h.hash) << h.raw;
    // The set needs a standard hash for the type that agrees with ==, or the second 1 would be
    // kept as a duplicate.
    std::unordered_set<Fix64> set{Fix64(1), Fix64(2), Fix64(1)};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
