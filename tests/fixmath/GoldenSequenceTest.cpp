// The battle simulation's results depend on the fixed-point arithmetic bit for bit. This test runs
// a fixed pseudo-random sequence of mixed operations (every operator, the fast and wide paths, the
// error paths, trigonometry, square roots and the vector operations) through the implementation
// and through the independent reference in reference/FixReference.h, compares them operation by
// operation, and hashes the results into one checksum that must equal the fixture. The fixture was
// built from the reference; it must come out the same with every compiler, optimised or sanitised.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixmath/golden/Sequence.h"
#include "tests/fixmath/reference/FixReference.h"

namespace {

using namespace GoldenSequence;
namespace R = FixReference;

struct Checksum {
    std::uint64_t h = 0xCBF29CE484222325ULL;
    void Byte(std::uint8_t b) { h = (h ^ b) * 0x100000001B3ULL; }
    void Word(std::uint64_t w) {
        for (int k = 0; k < 8; ++k) Byte(static_cast<std::uint8_t>(w >> (8 * k)));
    }
    void Add(int op, const Outcome& o) {
        Word(static_cast<std::uint64_t>(op));
        Word(static_cast<std::uint64_t>(o.kind));
        for (i64 v : o.v) Word(static_cast<std::uint64_t>(v));
        for (char ch : o.message) Byte(static_cast<std::uint8_t>(ch));
    }
};

std::string Describe(const Inputs& in, const Outcome& o) {
    std::ostringstream text;
    text << "op " << in.op << " r=[";
    for (i64 r : in.r) text << r << ' ';
    text << "] n=" << in.n << " k=" << in.k << " f=" << in.f << " d=" << in.d << " -> kind " << o.kind << " v=[";
    for (i64 v : o.v) text << v << ' ';
    text << "] '" << o.message << "'";
    return text.str();
}

std::uint64_t ChecksumOf(const std::function<Outcome(const Inputs&)>& eval) {
    SplitMix rng{kSeed};
    Checksum sum;
    for (int i = 0; i < kOperationCount; ++i) {
        const Inputs in = Draw(rng);
        sum.Add(in.op, eval(in));
    }
    return sum.h;
}

std::uint64_t FixtureChecksum() {
    std::ifstream file(TARMAC_SOURCE_DIR "/tests/fixmath/fixtures/golden_checksum.txt");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("checksum ", 0) == 0) return std::stoull(line.substr(9), nullptr, 16);
    }
    ADD_FAILURE() << "fixture tests/fixmath/fixtures/golden_checksum.txt has no checksum line";
    return 0;
}

TEST(GoldenSequence, ImplementationMatchesReferenceOperationByOperation) {
    SplitMix rng{kSeed};
    int mismatches = 0;
    int interpolatedSines = 0;
    std::vector<int> seen(kOps, 0), errors(kOps, 0);
    for (int i = 0; i < kOperationCount; ++i) {
        const Inputs in = Draw(rng);
        const Outcome impl = RunImplementation(in), ref = RunReference(in);
        ++seen[in.op];
        if (in.op == 29 && in.r[0] > 0 && in.r[0] < 715) ++interpolatedSines;  // 1 to 9 degrees
        if (ref.kind != 0) ++errors[in.op];
        if (!(impl == ref) && ++mismatches <= 20) {
            ADD_FAILURE() << "#" << i << "\n  impl: " << Describe(in, impl) << "\n  ref:  " << Describe(in, ref);
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Every operation ran often, and the error paths were reached where they exist.
    for (int op = 0; op < kOps; ++op) EXPECT_GT(seen[op], 1000) << "op " << op;
    for (int op : {2, 3, 22, 26, 27, 28, 31, 32, 42}) EXPECT_GT(errors[op], 0) << "op " << op;
    EXPECT_GT(interpolatedSines, 10);
}

TEST(GoldenSequence, ChecksumMatchesFixture) {
    const std::uint64_t expected = FixtureChecksum();
    const std::uint64_t reference = ChecksumOf(RunReference);
    const std::uint64_t implementation = ChecksumOf(RunImplementation);
    EXPECT_EQ(reference, expected) << std::hex << "reference checksum 0x" << reference;
    EXPECT_EQ(implementation, expected) << std::hex << "implementation checksum 0x" << implementation;
}

}  // namespace
