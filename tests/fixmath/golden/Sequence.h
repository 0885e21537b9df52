#pragma once
// The operation sequence of the golden test: a fixed pseudo-random stream of mixed fixed-point
// operations, each evaluated by the implementation (ImplementationSide.cpp) and by the independent
// reference (ReferenceSide.cpp, on reference/FixReference.h) into the same outcome record.

#include <cstdint>
#include <string>

namespace GoldenSequence {

using i64 = std::int64_t;

inline constexpr int kOperationCount = 200000;
inline constexpr std::uint64_t kSeed = 0x5EED0F1C5EED0F1CULL;
inline constexpr int kOps = 55;  // operation codes 0 to 54, see the two sides

struct SplitMix {
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    i64 Range(i64 lo, i64 hi) {  // inclusive; unsigned so that wide ranges stay defined
        const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
        return static_cast<i64>(static_cast<std::uint64_t>(lo) + Next() % span);
    }
};

struct Inputs {
    int op = 0;
    i64 r[7] = {};
    int n = 0;
    int k = 0;
    float f = 0;
    double d = 0;
};

struct Outcome {
    int kind = 0;  // R::ErrorKind
    i64 v[4] = {};
    std::string message;
    bool operator==(const Outcome&) const = default;
};

// The next operation and its operands.
Inputs Draw(SplitMix& rng);

// The outcome of one operation: its values, or the kind (and for arithmetic errors the message)
// of the error it raised.
Outcome RunImplementation(const Inputs& in);
Outcome RunReference(const Inputs& in);

// x ^ 3y with the product wrapping, for folding two components into one value.
i64 Fold(i64 x, i64 y);

i64 Bits(float f);
i64 Bits(double d);
}  // namespace GoldenSequence
