/*
 * Checks two small vector types, IntVector2 with wrapping 32-bit integers and NormalVector2 with
 * floats, by running operators and methods on literal components and comparing with worked
 * results. Both types normalise by dividing by the squared length, so the result is in general not
 * a unit vector. IntVector2 also returns the squared length from Magnitude and Distance, whereas
 * NormalVector2 returns the true length there. The tests share no mutable state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "fixmath/IntVector2.h"
#include "fixmath/NormalVector2.h"
#include "fixmath/FixVector2.h"

namespace {

using namespace BattleSystem;
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();

// Evaluated at compile time, so Magnitude has to stay constexpr.
static_assert(IntVector2::Magnitude(IntVector2(3, 4)) == 25);

TEST(IntVector2, ArithmeticWrapsAndDivisionByZeroGivesZero) {
    const IntVector2 a(7, -9), b(2, 3);
    EXPECT_EQ(a + b, IntVector2(9, -6));
    EXPECT_EQ(a - b, IntVector2(5, -12));
    EXPECT_EQ(a - 2, IntVector2(5, -11));
    EXPECT_EQ(a * 2, IntVector2(14, -18));
    EXPECT_EQ(2 * a, IntVector2(14, -18));
    EXPECT_EQ(a / 2, IntVector2(3, -4));  // truncated toward zero
    EXPECT_EQ(a / 0, IntVector2::Zero);
    EXPECT_EQ(IntVector2(kMax32, kMin32) + IntVector2(1, -1), IntVector2(kMin32, kMax32));
    // The quotient 2147483648 does not fit in 32 bits and wraps back to kMin32, while the other
    // component divides normally.
    EXPECT_EQ(IntVector2(kMin32, 4) / -1, IntVector2(kMin32, -4));
    EXPECT_EQ(IntVector2(65536, 0) * 65536, IntVector2(0, 0));
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a != IntVector2(7, -9));
}

TEST(IntVector2, MagnitudeIsTheSquaredLength) {
    EXPECT_EQ(IntVector2::SqrMagnitude(IntVector2(3, 4)), 25);
    EXPECT_EQ(IntVector2::Magnitude(IntVector2(3, 4)), 25);
    EXPECT_EQ(IntVector2::Distance(IntVector2(4, 6), IntVector2(1, 2)), 25);
    // 46341 is the smallest integer whose square, 2147488281, exceeds kMax32; subtracting 2^32
    // gives the expected value.
    EXPECT_EQ(IntVector2::Magnitude(IntVector2(46341, 0)), -2147479015);  // 46341² wraps
}

TEST(IntVector2, NormalizeDividesByTheSquaredLength) {
    struct Case {
        const char* label;
        IntVector2 in, out;
    } cases[] = {
        {"axis unit stays", {1, 0}, {1, 0}},
        {"negative axis unit stays", {0, -1}, {0, -1}},
        {"longer vectors vanish", {3, 4}, {0, 0}},
        {"zero stays", {0, 0}, {0, 0}},
        {"wrapped negative magnitude stays", {46341, 0}, {46341, 0}},
    };
    // Division happens for a positive squared length alone: 3/25 and 4/25 truncate to 0, but the
    // wrapped negative magnitude of {46341, 0} must leave the vector as it is.
    for (const auto& c : cases) {
        IntVector2 v = c.in;
        EXPECT_EQ(v.GetNormalized(), c.out) << c.label;
        EXPECT_EQ(v, c.in) << c.label;  // GetNormalized leaves the vector alone
        v.Normalize();
        EXPECT_EQ(v, c.out) << c.label;
    }
}

TEST(IntVector2, IndexerEqualityHashText) {
    IntVector2 v(3, -4);
    EXPECT_EQ(v[0], 3);
    EXPECT_EQ(v[1], -4);
    // An index other than 0 reaches y instead of failing.
    v[7] = 5;
    EXPECT_EQ(v.y, 5);
    EXPECT_TRUE(v.Equals(IntVector2(3, 5)));
    EXPECT_FALSE(v.Equals(FixVector2(3, 5)));
    // The hash is the wrapping sum of the components: 3 + (-4) = -1.
    EXPECT_EQ(IntVector2(3, -4).GetHashCode(), -1);
    EXPECT_EQ(IntVector2(kMax32, 1).GetHashCode(), kMin32);
    EXPECT_EQ(IntVector2(3, -4).ToString(), "x:3 y:-4");
}

TEST(NormalVector2, ArithmeticAndLengths) {
    const NormalVector2 a(3.0f, 4.0f), b(1, 2);
    EXPECT_EQ(b, NormalVector2(1.0f, 2.0f));
    EXPECT_EQ(a + b, NormalVector2(4.0f, 6.0f));
    EXPECT_EQ(a - b, NormalVector2(2.0f, 2.0f));
    EXPECT_EQ(a - 1, NormalVector2(2.0f, 3.0f));
    EXPECT_EQ(a * 0.5f, NormalVector2(1.5f, 2.0f));
    EXPECT_EQ(0.5f * a, NormalVector2(1.5f, 2.0f));
    EXPECT_EQ(a / 2.0f, NormalVector2(1.5f, 2.0f));
    EXPECT_EQ(NormalVector2::SqrMagnitude(a), 25.0f);
    EXPECT_EQ(NormalVector2::Magnitude(a), 5.0f);
    EXPECT_EQ(NormalVector2::Distance(NormalVector2(4, 6), b), 5.0f);
    NormalVector2 v(1.0f, 2.0f);
    v[3] = 9.0f;
    EXPECT_EQ(v.y, 9.0f);
    EXPECT_EQ(NormalVector2::Zero, NormalVector2(0.0f, 0.0f));
}

TEST(NormalVector2, NormalizeDividesByTheSquaredLength) {
    struct Case {
        const char* label;
        NormalVector2 in, out;
    } cases[] = {
        {"three four", {3.0f, 4.0f}, {3.0f * (1.0f / 25.0f), 4.0f * (1.0f / 25.0f)}},
        {"below the threshold stays", {0.005f, 0.0f}, {0.005f, 0.0f}},
        {"zero stays", {0.0f, 0.0f}, {0.0f, 0.0f}},
        {"unit stays", {0.0f, -1.0f}, {0.0f, -1.0f}},
        {"half grows", {0.5f, 0.0f}, {2.0f, 0.0f}},
    };
    // {0.5, 0} has squared length 0.25, so it is scaled by 4 to 2. The expected values use the
    // reciprocal because exact comparison would notice a last-bit difference from a direct
    // division.
    for (const auto& c : cases) {
        EXPECT_EQ(c.in.GetNormalized(), c.out) << c.label;
        NormalVector2 v = c.in;
        v.Normalize();
        EXPECT_EQ(v, c.out) << c.label;
    }
    NormalVector2 v(3.0f, 4.0f);
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.12f);
    EXPECT_FLOAT_EQ(v.y, 0.16f);
}

TEST(NormalVector2, EqualityHashText) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(NormalVector2(0.0f, 1.0f).Equals(NormalVector2(-0.0f, 1.0f)));
    // The two zeros differ in their sign bit but are equal, so their hashes must agree.
    EXPECT_EQ(NormalVector2(0.0f, 1.0f).GetHashCode(), NormalVector2(-0.0f, 1.0f).GetHashCode());
    EXPECT_TRUE(NormalVector2(nan, 1.0f).Equals(NormalVector2(-nan, 1.0f)));
    EXPECT_EQ(NormalVector2(nan, 1.0f).GetHashCode(), NormalVector2(-nan, 1.0f).GetHashCode());
    EXPECT_FALSE(NormalVector2(nan, 1.0f) == NormalVector2(nan, 1.0f));  // plain float equality
    EXPECT_FALSE(NormalVector2(1.0f, 2.0f).Equals(IntVector2(1, 2)));
    // This is the bit pattern of 1.0f; the zero component adds nothing.
    EXPECT_EQ(NormalVector2(1.0f, 0.0f).GetHashCode(), 0x3F800000);
    EXPECT_EQ(NormalVector2(1.5f, -2.0f).ToString(), "x:1.5 y:-2");
}

}  // namespace
