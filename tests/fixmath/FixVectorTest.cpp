/*
 * Pins two- and three-dimensional vectors of fixed-point numbers, where raw 4096 is 1.0, down to
 * the last raw step. The main thing to keep apart is which arithmetic a method uses: in-place
 * products and square sums wrap silently, while the two-dimensional operators and the division
 * operators raise an error when a result doesn't fit. The member Distance overwrites its own
 * vector, so the tests take the static result first. Two-dimensional normalising reads a writable
 * constant at each call, and tests that change it hold a guard.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "fixmath/BattleFix64Utils.h"
#include "fixmath/Fix64.h"
#include "fixmath/FixVector2.h"
#include "fixmath/FixVector3.h"
#include "platform/engine/Errors.h"

namespace {

using namespace BattleSystem;
using i64 = std::int64_t;

// The unnamed namespace keeps this helper and the guard class local, so another test file can
// define the same names without a clash.
Fix64 R(i64 raw) { return Fix64::FromRaw(raw); }

// Restores a writable battle constant when the test ends.
class ConstantGuard {
public:
    // Keeps a copy of the value found at this moment, so create it before the first write to the
    // field.
    explicit ConstantGuard(Fix64& field) : field_(field), saved_(field) {}
    ~ConstantGuard() { field_ = saved_; }

private:
    Fix64& field_;
    Fix64 saved_;
};

// Returns the text of an ArithmeticError, which tells a negative input ("sqrt error") from one too
// large ("Overflow"). Exceptions of other types escape and fail the test.
std::string SqrtMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const Engine::ArithmeticError& e) {
        return e.Message();
    }
    return "<no error>";
}

TEST(FixVector2, ConstructionAndIndexer) {
    EXPECT_EQ(FixVector2(1.5f, -2.0f), FixVector2(R(6144), R(-8192)));
    EXPECT_EQ(FixVector2(1.5, -2.0), FixVector2(R(6144), R(-8192)));
    EXPECT_EQ(FixVector2(R(6144), 3), FixVector2(R(6144), R(12288)));
    // Ints are whole units and get scaled: 2 becomes raw 8192. Only a Fix64 made by R carries raw
    // steps.
    EXPECT_EQ(FixVector2(2, 3), FixVector2(R(8192), R(12288)));
    EXPECT_EQ(FixVector2::UnitX, FixVector2(1, 0));
    EXPECT_EQ(FixVector2::Zero, FixVector2(0, 0));
    FixVector2 v(1, 2);
    EXPECT_EQ(v[0], Fix64(1));
    EXPECT_EQ(v[1], Fix64(2));
    EXPECT_EQ(v[5], Fix64(2));  // every index but 0 is y
    v[5] = Fix64(7);
    EXPECT_EQ(v.y, Fix64(7));
    v[-1] = Fix64(8);
    EXPECT_EQ(v.y, Fix64(8));
    v.Set(Fix64(4), Fix64(5));
    EXPECT_EQ(v, FixVector2(4, 5));
}

TEST(FixVector2, InPlaceOperationsUsePlainRawArithmetic) {
    FixVector2 v(1, 2);
    v.add(FixVector2(1, 1));
    v.add2(FixVector2(1, 1));
    v.add(Fix64(1), Fix64(-1));
    EXPECT_EQ(v, FixVector2(4, 3));
    v.subtract(FixVector2(1, 1));
    EXPECT_EQ(v, FixVector2(3, 2));
    // Overwrites the vector with the first argument minus the second; the old value (3, 2) plays
    // no part.
    v.subsource(FixVector2(10, 10), FixVector2(4, 6));
    EXPECT_EQ(v, FixVector2(6, 4));
    v.ride(FixVector2(Fix64(0.5f), Fix64(2)));
    EXPECT_EQ(v, FixVector2(3, 8));
    v.ride2(Fix64(0.5f));
    EXPECT_EQ(v, FixVector2(R(6144), R(16384)));
    v.division(FixVector2(R(6144), R(8192)));
    EXPECT_EQ(v, FixVector2(1, 2));
    // Small dividends over zero give 0, as in the scalar division.
    v.division(Fix64::Zero);
    EXPECT_EQ(v, FixVector2::Zero);

    // The plain product wraps where the operator takes the wide path and fails.
    const i64 big = (i64{1} << 40) + 1;
    FixVector2 w(R(big), R(big));
    w.ride(R(big));
    EXPECT_EQ(w.x.rawValue, i64{1} << 29);  // (2^80 + 2^41 + 1) mod 2^64, >> 12
    // The exact product is about 2^68 raw, far beyond 64 bits, and the operator notices it.
    EXPECT_THROW(FixVector2(R(big), R(big)) * R(big), Engine::OverflowError);
}

TEST(FixVector2, OperatorsUseFix64Arithmetic) {
    const FixVector2 a(3, 4), b(1, 2);
    EXPECT_EQ(a + b, FixVector2(4, 6));
    EXPECT_EQ(a - b, FixVector2(2, 2));
    // A scalar is subtracted from both components.
    EXPECT_EQ(a - 1, FixVector2(2, 3));
    EXPECT_EQ(a * Fix64(0.5f), FixVector2(R(6144), R(8192)));
    EXPECT_EQ(Fix64(0.5f) * a, FixVector2(R(6144), R(8192)));
    EXPECT_EQ(a / Fix64(2), FixVector2(R(6144), R(8192)));
    EXPECT_EQ(FixVector2(R(-1), R(1)) * Fix64(0.5f), FixVector2(R(-1), R(0)));  // rounds down
    EXPECT_EQ(FixVector2(R(1) , R(1)) / Fix64::Zero, FixVector2::Zero);
    // Dividends of raw 2^51 and more raise on a zero divisor, unlike the raw 1 above.
    EXPECT_THROW(FixVector2(R(i64{1} << 52), R(0)) / Fix64::Zero, Engine::DivideByZeroError);
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a != FixVector2(3, 4));
}

TEST(FixVector2, LengthsDistancesAndDot) {
    const FixVector2 a(3, 4), b(1, 1);
    EXPECT_EQ(FixVector2::SqrMagnitude(a), Fix64(25));
    EXPECT_EQ(FixVector2::Magnitude(a), Fix64(5));
    EXPECT_EQ(a.Dot(b), Fix64(7));
    EXPECT_EQ(a.DistanceSquared(b), Fix64(13));
    EXPECT_EQ(FixVector2::Distance(FixVector2(4, 5), b), Fix64(5));

    // The member form measures this − b and leaves it in the vector.
    FixVector2 moving(4, 5);
    // Has to be taken before the member call, which changes moving.
    const Fix64 before = FixVector2::Distance(moving, b);
    EXPECT_EQ(moving.Distance(b), before);
    EXPECT_EQ(moving, FixVector2(3, 4));

    // DistanceSquared takes the wide multiplication; the plain square sum wraps instead.
    const FixVector2 far(R(i64{1} << 40), R(0));
    EXPECT_THROW(far.DistanceSquared(FixVector2::Zero), Engine::OverflowError);
    EXPECT_EQ(FixVector2::SqrMagnitude(far).rawValue, 0);  // 2^80 wraps to 0
    // A square that wraps negative, and a sum of two squares of 2^51 raw or more.
    EXPECT_EQ(SqrtMessage([] { FixVector2::Magnitude(FixVector2(R(i64{3} << 30), R(0))); }), "sqrt error");
    // Each square is shifted down before the sum. 2684354560 is 5 × 2^29, so a square is 25 ×
    // 2^58, or 25 × 2^46 after the shift; two of them make 25 × 2^47, beyond the 2^51 the root can
    // take. Adding before the shift would wrap to a negative sum and give "sqrt error" instead.
    EXPECT_EQ(SqrtMessage([] { FixVector2::Magnitude(FixVector2(R(2684354560), R(2684354560))); }), "Overflow");
    // One such square, 25 × 2^46, is still below 2^51.
    EXPECT_EQ(SqrtMessage([] { FixVector2::Magnitude(FixVector2(R(2684354560), R(0))); }), "<no error>");
}

TEST(FixVector2, NormalizeMultipliesByTheReciprocal) {
    // A zero vector has no direction and must come back unchanged, without a division by its
    // length.
    FixVector2 zero = FixVector2::Zero;
    zero.Normalize();
    EXPECT_EQ(zero, FixVector2::Zero);
    FixVector2 v(3, 4);
    const FixVector2 copy = v.GetNormalized();
    EXPECT_EQ(v, FixVector2(3, 4));  // the copy was normalised, not v
    v.Normalize();
    EXPECT_EQ(v, copy);
    // inv = 4096·4096 ÷ 20480 = 819 (not 819.2), so 0.6 and 0.8 come out a step low.
    EXPECT_EQ(v, FixVector2(R(2457), R(3276)));
    FixVector2 small(R(64), R(0));  // square sum raw 1, length raw 64, inverse 262144
    small.Normalize();
    // 64 × 262144 >> 12 is exactly 4096.
    EXPECT_EQ(small, FixVector2::UnitX);
    FixVector2 tiny(R(1), R(-1));  // its plain square sum is 0: left as it is
    tiny.Normalize();
    EXPECT_EQ(tiny, FixVector2(R(1), R(-1)));
}

// A vector shorter than wee is left alone, and the constant must be read afresh each time, not
// cached. Length 5 is skipped at a threshold of 6 and normalised at 5.
TEST(FixVector2, NormalizeReadsWeeAtEachCall) {
    ConstantGuard guard(BattleFix64Utils::wee);
    BattleFix64Utils::wee = Fix64(6);
    FixVector2 shorter(3, 4);  // length 5
    shorter.Normalize();
    EXPECT_EQ(shorter, FixVector2(3, 4));
    BattleFix64Utils::wee = Fix64(5);
    shorter.Normalize();  // 5 is not below 5
    EXPECT_EQ(shorter, FixVector2(R(2457), R(3276)));
}

TEST(FixVector2, LerpAndMoveTowards) {
    EXPECT_EQ(FixVector2::Lerp(FixVector2(0, 0), FixVector2(2, 4), Fix64(0.5f)), FixVector2(1, 2));
    // Fix64::Lerp clamps t to 0..1; the vector form goes on past the end point.
    EXPECT_EQ(FixVector2::Lerp(FixVector2(0, 0), FixVector2(1, 1), Fix64(2)), FixVector2(2, 2));  // not clamped
    // A target within reach is returned as it is, because a computed step would fall short: 5
    // times the raw direction (2457, 3276) is (12285, 16380), not (12288, 16384). The step toward
    // (10, 0) must be exactly 1; with the truncated reciprocal that Normalize uses, 409 here, it
    // would be raw 4090.
    struct Case {
        const char* label;
        FixVector2 current, target;
        Fix64 maxDelta;
        FixVector2 expected;
    } cases[] = {
        {"one step", {0, 0}, {10, 0}, Fix64(1), {1, 0}},
        {"diagonal", {0, 0}, {3, 4}, Fix64(1), {R(2457), R(3276)}},
        {"within reach is exactly target", {0, 0}, {R(100), R(-50)}, Fix64(1), {R(100), R(-50)}},
        {"reach equal to distance", {0, 0}, {3, 4}, Fix64(5), {3, 4}},
        {"zero delta stays", {1, 1}, {10, 0}, Fix64::Zero, {1, 1}},
        {"same point", {2, 2}, {2, 2}, Fix64::Zero, {2, 2}},
        {"negative delta moves away", {0, 0}, {10, 0}, Fix64(-1), {-1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FixVector2::MoveTowards(c.current, c.target, c.maxDelta), c.expected) << c.label;
    }
}

TEST(FixVector2, EqualityHashAndText) {
    const FixVector2 a(R(6144), R(-8192)), b(1.5f, -2.0f);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_FALSE(a.Equals(Fix64(1.5f)));  // another type
    EXPECT_FALSE(a.Equals(FixVector2(1, 2)));
    EXPECT_EQ(FixVector2(R(1), R(-1)).GetHashCode(), 1);  // 1 + 0
    // The hash is the 32-bit sum of the component hashes. Signed overflow is undefined in C++, so
    // the wrap can't be left to a plain int addition.
    EXPECT_EQ(FixVector2(R(std::numeric_limits<std::int32_t>::max()), R(1)).GetHashCode(),
              std::numeric_limits<std::int32_t>::min());  // wraps
    EXPECT_EQ(a.ToString(), "x:1.5 y:-2");
    EXPECT_EQ(FixVector2(R(1), R(0)).ToString(), "x:0.00024414062 y:0");
}

TEST(FixVector3, ConstructionIndexerAndInPlace) {
    FixVector3 v(Fix64(1), Fix64(2), Fix64(3));
    EXPECT_EQ(v[0], Fix64(1));
    EXPECT_EQ(v[1], Fix64(2));
    // Every index here other than 0 and 1 reaches z, including negative ones, and there is no
    // range error.
    for (int index : {2, 3, -1, 100}) EXPECT_EQ(v[index], Fix64(3)) << index;
    v[3] = Fix64(9);
    EXPECT_EQ(v.z, Fix64(9));
    v.Set(Fix64(1), Fix64(1), Fix64(1));
    v.add(FixVector3(Fix64(1), Fix64(2), Fix64(3)));
    EXPECT_EQ(v, FixVector3(Fix64(2), Fix64(3), Fix64(4)));
    v.subtract(FixVector3(Fix64(1), Fix64(1), Fix64(1)));
    // Works component by component: (1, 2, 3) becomes (2, 1, 3).
    v.ride(FixVector3(Fix64(2), Fix64(0.5f), Fix64(1)));
    EXPECT_EQ(v, FixVector3(Fix64(2), Fix64(1), Fix64(3)));
    v.ride(Fix64(0.5f));
    EXPECT_EQ(v, FixVector3(Fix64(1), Fix64(0.5f), Fix64(1.5f)));
    EXPECT_EQ(FixVector3::Zero, FixVector3(Fix64::Zero, Fix64::Zero, Fix64::Zero));
}

// Unlike in two dimensions, the product operator wraps too. The square of 2^40 + 1 keeps only 2^41
// + 1 in 64 bits, which is 2^29 after the shift. Division still goes through the checked scalar
// operator, so a large dividend over zero raises.
TEST(FixVector3, MultiplicationIsPlainButDivisionIsFix64) {
    const i64 big = (i64{1} << 40) + 1;
    const FixVector3 v(R(big), R(1), R(-1));
    const FixVector3 product = v * R(big);  // wraps, never fails
    EXPECT_EQ(product.x.rawValue, i64{1} << 29);
    EXPECT_EQ((R(big) * v), product);
    EXPECT_EQ(FixVector3(R(-1), R(0), R(0)) * Fix64(0.5f), FixVector3(R(-1), R(0), R(0)));
    EXPECT_EQ(FixVector3(Fix64(3), Fix64(6), Fix64(-9)) / Fix64(3), FixVector3(Fix64(1), Fix64(2), Fix64(-3)));
    EXPECT_THROW(FixVector3(R(i64{1} << 60), R(0), R(0)) / Fix64::Zero, Engine::DivideByZeroError);
    EXPECT_EQ(FixVector3(R(5), R(5), R(5)) / Fix64::Zero, FixVector3::Zero);
}

TEST(FixVector3, LengthsNormalizeAndLerp) {
    const FixVector3 a(Fix64(2), Fix64(3), Fix64(6));  // length 7
    EXPECT_EQ(FixVector3::SqrMagnitude(a), Fix64(49));
    EXPECT_EQ(FixVector3::Magnitude(a), Fix64(7));
    FixVector3 moving(Fix64(3), Fix64(4), Fix64(7));
    const FixVector3 b(Fix64(1), Fix64(1), Fix64(1));
    const Fix64 before = FixVector3::Distance(moving, b);
    EXPECT_EQ(before, Fix64(7));
    EXPECT_EQ(moving.Distance(b), before);
    // 3 − 1, 4 − 1 and 7 − 1: the components of a.
    EXPECT_EQ(moving, a);  // holds this − b afterwards

    ConstantGuard guard(BattleFix64Utils::wee);
    // The length of 7 is far below this value, yet the vector must still be normalised; the
    // two-dimensional form would leave it alone.
    BattleFix64Utils::wee = Fix64(100);  // no threshold in three dimensions
    const FixVector3 unit = a.GetNormalized();
    const i64 inv = (i64{4096} << 12) / Fix64(7).rawValue;  // 585
    // The multiplication binds tighter than the shift, so the whole product is formed first: 2 ×
    // 4096 × 585 >> 12 is 1170.
    EXPECT_EQ(unit, FixVector3(R(2 * 4096 * inv >> 12), R(3 * 4096 * inv >> 12), R(6 * 4096 * inv >> 12)));
    FixVector3 zero = FixVector3::Zero;
    zero.Normalize();
    EXPECT_EQ(zero, FixVector3::Zero);

    const FixVector3 from(Fix64(1), Fix64(2), Fix64(3)), to(Fix64(5), Fix64(-6), Fix64(7));
    EXPECT_EQ(FixVector3::Lerp(from, to, Fix64::One), to);
    EXPECT_EQ(FixVector3::Lerp(from, to, Fix64::Zero), from);
    EXPECT_EQ(FixVector3::Lerp(from, to, Fix64(0.5f)), FixVector3(Fix64(3), Fix64(-2), Fix64(5)));
    EXPECT_EQ(FixVector3::Lerp(from, to, Fix64(2)), FixVector3(Fix64(9), Fix64(-14), Fix64(11)));  // not clamped
}

// Both functions belong to FixVector3 but take two-dimensional vectors. The reflection is
// direction − 2 × dot × normal: for (1, -1) on the floor the dot is -1, so (0, 2) is added and
// gives (1, 1). It is a mirror image only for a normal of length one, as in all these cases.
TEST(FixVector3, DotAndReflectOnTwoDimensionalVectors) {
    EXPECT_EQ(FixVector3::Dot(FixVector2(1, 2), FixVector2(3, 4)), Fix64(11));
    struct Case {
        const char* label;
        FixVector2 direction, normal, expected;
    } cases[] = {
        {"bounce off the floor", {1, -1}, {0, 1}, {1, 1}},
        {"head on", {0, -2}, {0, 1}, {0, 2}},
        {"parallel", {3, 0}, {0, 1}, {3, 0}},
        {"off a wall", {2, 5}, {-1, 0}, {-2, 5}},
    };
    for (const auto& c : cases) EXPECT_EQ(FixVector3::Reflect(c.direction, c.normal), c.expected) << c.label;
}

TEST(FixVector3, EqualityHashAndText) {
    const FixVector3 a(Fix64(1), Fix64(2.5f), Fix64(-3));
    EXPECT_TRUE(a.Equals(FixVector3(Fix64(1), Fix64(2.5f), Fix64(-3))));
    EXPECT_FALSE(a.Equals(FixVector2(1, 2)));
    EXPECT_TRUE(a != FixVector3(Fix64(1), Fix64(2.5f), Fix64(3)));
    // 1 + 2 + 0, since the two halves of raw -1 cancel in its own hash.
    EXPECT_EQ(FixVector3(R(1), R(2), R(-1)).GetHashCode(), 3);
    EXPECT_EQ(a.ToString(), "x:1 y:2.5 z:-3");
}

}  // namespace
