/*
 * Turns a pseudo-random stream into operands for one fixed-point operation at a time. Draw picks
 * the operation code first, fills the operands from weighted mixes of small, wide and boundary
 * values, and then narrows some of them to ranges that suit that code. Each draw advances the
 * shared SplitMix state, so adding, dropping or reordering one shifts what all later draws receive
 * from the same seed. Fold and Bits turn results into 64-bit integers that can be compared
 * exactly.
 */
#include "tests/fixmath/golden/Sequence.h"

#include <bit>
#include <iterator>
#include <limits>

#include "tests/fixmath/reference/FixReference.h"

namespace GoldenSequence {

namespace {

namespace R = FixReference;

// Boundaries of FixReference: the edges of 32 bits and of ±(2^51 - 1), where MulRaw and DivRaw
// change branch, the quarter turns 6434, 12867, 19302 and 25736 that Sin singles out, and the Sqrt
// iteration limits 409600 and 4096000.
const i64 kSpecials[] = {
    0, 1, -1, 4096, -4096, 2048, 4095, 4097, 6433, 6434, 12867, 25736, 19302, 6435, -6433, 409600, 4096000,
    2147483647, -2147483648LL, 2147483648LL, -2147483649LL,
    2251799813685247LL, 2251799813685248LL, -2251799813685247LL, -2251799813685248LL,
    R::kMax, R::kMin, R::kMin + 1, R::kMax - 4095};

i64 DrawRaw(SplitMix& rng) {
    const auto pick = rng.Next() % 100;
    if (pick < 30) return rng.Range(-(1LL << 20), 1LL << 20);
    if (pick < 50) return rng.Range(-2147483648LL, 2147483647LL);
    if (pick < 65) return rng.Range(-(1LL << 52), 1LL << 52);
    if (pick < 75) return static_cast<i64>(rng.Next());
    if (pick < 85) return kSpecials[rng.Next() % std::size(kSpecials)];
    return rng.Range(-4 * 25736, 4 * 25736);
}

// Vector components: mostly battle-sized, sometimes large enough to wrap or overflow.
i64 DrawComponent(SplitMix& rng) {
    const auto pick = rng.Next() % 100;
    if (pick < 60) return rng.Range(-(1LL << 24), 1LL << 24);
    if (pick < 80) return rng.Range(-(1LL << 34), 1LL << 34);
    if (pick < 90) return kSpecials[rng.Next() % std::size(kSpecials)];
    return DrawRaw(rng);
}

float DrawFloat(SplitMix& rng) {
    const auto pick = rng.Next() % 20;
    if (pick == 0) return std::numeric_limits<float>::infinity();
    if (pick == 1) return -std::numeric_limits<float>::infinity();
    if (pick == 2) return std::numeric_limits<float>::quiet_NaN();
    // Finite, but times 4096 far past 2^63, so FromFloating saturates instead of taking its
    // infinity branch.
    if (pick == 3) return (rng.Next() & 1) ? 3e30f : -3e30f;
    if (pick < 6) return std::bit_cast<float>(static_cast<std::uint32_t>(rng.Next()));
    return static_cast<float>(rng.Range(-2000000000, 2000000000)) / 2048.0f;
}

double DrawDouble(SplitMix& rng) {
    const auto pick = rng.Next() % 20;
    if (pick == 0) return std::numeric_limits<double>::infinity();
    if (pick == 1) return std::numeric_limits<double>::quiet_NaN();
    if (pick < 4) return std::bit_cast<double>(rng.Next());
    if (pick < 6) return static_cast<double>(rng.Range(-(1LL << 62), 1LL << 62));
    // Dividing by 4096 makes the drawn integer the raw value itself; below 2^53 a double holds it
    // exactly.
    return static_cast<double>(rng.Range(-(1LL << 40), 1LL << 40)) / 4096.0;
}

}  // namespace

Inputs Draw(SplitMix& rng) {
    Inputs in;
    in.op = static_cast<int>(rng.Next() % kOps);
    for (auto& r : in.r) r = DrawRaw(rng);
    in.n = static_cast<int>(rng.Next() % 4 == 0 ? static_cast<std::int32_t>(rng.Next()) : rng.Range(-1000, 1000));
    in.k = static_cast<int>(rng.Range(-70, 70));
    in.f = DrawFloat(rng);
    in.d = DrawDouble(rng);
    switch (in.op) {
        case 25:  // LerpAngle: degrees and a weight
            in.r[0] = rng.Range(-(1LL << 23), 1LL << 23);
            in.r[1] = rng.Range(-(1LL << 23), 1LL << 23);
            // Weights from -1.0 to 2.0 reach past both ends of Clamp01.
            in.r[2] = rng.Range(-4096, 8192);
            break;
        case 26:  // Pow
            in.r[0] = rng.Range(-3 * 4096, 3 * 4096);
            in.k = rng.Next() % 50 == 0 ? std::numeric_limits<int>::min() : static_cast<int>(rng.Range(-6, 12));
            break;
        case 28:
            in.k = static_cast<int>(rng.Range(-1, 20));
            break;
        case 29:
        case 30:  // the reference reduces negative angles by looping: keep them (and Cos's shifted
                  // angle, which wraps near the top of the range) moderate
            if (in.r[0] < -(1LL << 24) || in.r[0] > (1LL << 62)) in.r[0] = rng.Range(-(1LL << 24), 1LL << 24);
            if (rng.Next() % 2 == 0) in.r[0] = rng.Range(-2 * 25736, 2 * 25736);  // every whole degree
            break;
        case 31:
            if (rng.Next() % 4 != 0) in.r[0] = rng.Range(-4200, 4200);
            break;
        default:
            break;
    }
    // These codes replace all seven values, after the draws above have already advanced the
    // stream.
    if (in.op >= 41) {
        for (auto& r : in.r) r = DrawComponent(rng);
        if (in.op == 54) {
            for (auto& r : in.r) r = static_cast<std::int32_t>(rng.Next() % 3 == 0 ? rng.Next() : rng.Range(-50, 50));
            if (rng.Next() % 8 == 0) in.n = 0;
        }
    }
    return in;
}

// Tripling y makes the order count: Fold(1, 2) is 1 ^ 6 = 7, Fold(2, 1) is 2 ^ 3 = 1.
i64 Fold(i64 x, i64 y) { return x ^ static_cast<i64>(static_cast<std::uint64_t>(y) * 3u); }
// Comparing bits tells -0.0 from 0.0 and lets identical NaNs match, which == on floats would not.
i64 Bits(float f) { return std::bit_cast<std::uint32_t>(f); }
i64 Bits(double d) { return static_cast<i64>(std::bit_cast<std::uint64_t>(d)); }

}  // namespace GoldenSequence
