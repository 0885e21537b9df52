// Speed of the fixed-point hot operations.
//
// Fix64Add/Mul/Div time the Fix64 operator and the bare integer expression it stands for
// (a + b, (a * b) >> 12, (a << 12) / b) on the same fast-path operands in the same iteration, and
// report both and their ratio as counters (ratio = Fix64 time / bare time; the goal is at most
// 1.3). Fix64MulChain does the same for a dependent chain of products. The others report
// nanoseconds per call. Every benchmark also reports `allocs`, the heap allocations made while it
// ran (global operator new is replaced in AllocationCounter.cpp); it must be 0.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/fixmath/AllocationCounter.h"
#include "fixmath/Fix64.h"
#include "fixmath/FixVector2.h"

namespace {

using BattleSystem::Fix64;
using BattleSystem::FixVector2;
using i64 = std::int64_t;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kCount = 4096;

struct Operands {
    std::vector<i64> a, b, out;
    std::vector<Fix64> fa, fb, fout;
};

// Fast-path operands: 32-bit raws for the product, dividends below 2^51 and non-zero divisors.
Operands MakeOperands(bool forDivision) {
    std::mt19937_64 rng(42);
    Operands ops;
    for (std::size_t i = 0; i < kCount; ++i) {
        i64 a = static_cast<std::int32_t>(rng());
        i64 b = static_cast<std::int32_t>(rng());
        if (forDivision) {
            a = static_cast<i64>(rng() % (i64{1} << 40)) - (i64{1} << 39);
            if (b == 0) b = 4096;
        }
        ops.a.push_back(a);
        ops.b.push_back(b);
        ops.fa.push_back(Fix64::FromRaw(a));
        ops.fb.push_back(Fix64::FromRaw(b));
    }
    ops.out.assign(kCount, 0);
    ops.fout.assign(kCount, Fix64::Zero);
    return ops;
}

// Each loop is its own non-inlined function over plain pointers, so that both sides get the same
// treatment from the optimiser (no reloads of a vector's pointers after each store).
template <class T, class Op>
[[gnu::noinline]] void Loop(const std::vector<T>& aVector, const std::vector<T>& bVector, std::vector<T>& outVector,
                            Op op) {
    const T* __restrict a = aVector.data();
    const T* __restrict b = bVector.data();
    T* __restrict out = outVector.data();
    for (std::size_t i = 0; i < kCount; ++i) out[i] = op(a[i], b[i]);
    // The results are visible through outVector; this keeps the stores from being dropped.
    benchmark::ClobberMemory();
}

template <class Bare, class Fixed>
void Compare(benchmark::State& state, bool forDivision, Bare bare, Fixed fixed) {
    Operands ops = MakeOperands(forDivision);
    double bareSeconds = 0, fixedSeconds = 0;
    const std::uint64_t allocationsBefore = FixmathBench::AllocationCount();
    for (auto _ : state) {
        // Alternate the order so that neither side always runs on a warm cache line.
        const auto t0 = Clock::now();
        Loop(ops.a, ops.b, ops.out, bare);
        const auto t1 = Clock::now();
        Loop(ops.fa, ops.fb, ops.fout, fixed);
        const auto t2 = Clock::now();
        Loop(ops.fa, ops.fb, ops.fout, fixed);
        const auto t3 = Clock::now();
        Loop(ops.a, ops.b, ops.out, bare);
        const auto t4 = Clock::now();
        bareSeconds += std::chrono::duration<double>((t1 - t0) + (t4 - t3)).count();
        fixedSeconds += std::chrono::duration<double>((t2 - t1) + (t3 - t2)).count();
    }
    const std::uint64_t allocations = FixmathBench::AllocationCount() - allocationsBefore;
    for (std::size_t i = 0; i < kCount; ++i) {
        if (ops.out[i] != ops.fout[i].rawValue) state.SkipWithError("Fix64 and the bare expression disagree");
    }
    const double calls = 2.0 * static_cast<double>(state.iterations()) * kCount;
    state.counters["bare_ns"] = bareSeconds * 1e9 / calls;
    state.counters["fix64_ns"] = fixedSeconds * 1e9 / calls;
    state.counters["ratio"] = fixedSeconds / bareSeconds;
    state.counters["allocs"] = static_cast<double>(allocations);
}

void Fix64Add(benchmark::State& state) {
    Compare(
        state, false, [](i64 a, i64 b) { return a + b; }, [](Fix64 a, Fix64 b) { return a + b; });
}
void Fix64Mul(benchmark::State& state) {
    Compare(
        state, false, [](i64 a, i64 b) { return (a * b) >> 12; }, [](Fix64 a, Fix64 b) { return a * b; });
}
void Fix64Div(benchmark::State& state) {
    Compare(
        state, true, [](i64 a, i64 b) { return (a << 12) / b; }, [](Fix64 a, Fix64 b) { return a / b; });
}

// The same product as a dependent chain (acc = acc × b), as a simulation step uses it: here the
// multiply's latency counts, not the loop's instruction throughput. Factors near 1.0 keep the
// accumulator on the fast path.
template <class T, class Op>
[[gnu::noinline]] T Chain(const std::vector<T>& factors, T start, Op op) {
    T acc = start;
    for (const T& factor : factors) acc = op(acc, factor);
    return acc;
}

void Fix64MulChain(benchmark::State& state) {
    std::mt19937_64 rng(3);
    std::vector<i64> factors;
    std::vector<Fix64> fixedFactors;
    for (std::size_t i = 0; i < kCount; ++i) {
        factors.push_back(4090 + static_cast<i64>(rng() % 13));
        fixedFactors.push_back(Fix64::FromRaw(factors.back()));
    }
    const i64 start = i64{1} << 24;
    double bareSeconds = 0, fixedSeconds = 0;
    i64 bareResult = 0, fixedResult = 0;
    const std::uint64_t allocationsBefore = FixmathBench::AllocationCount();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        bareResult = Chain(factors, start, [](i64 a, i64 b) { return (a * b) >> 12; });
        const auto t1 = Clock::now();
        fixedResult = Chain(fixedFactors, Fix64::FromRaw(start), [](Fix64 a, Fix64 b) { return a * b; }).rawValue;
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(bareResult);
        benchmark::DoNotOptimize(fixedResult);
        bareSeconds += std::chrono::duration<double>(t1 - t0).count();
        fixedSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const std::uint64_t allocations = FixmathBench::AllocationCount() - allocationsBefore;
    if (bareResult != fixedResult) state.SkipWithError("Fix64 and the bare expression disagree");
    const double calls = static_cast<double>(state.iterations()) * kCount;
    state.counters["bare_ns"] = bareSeconds * 1e9 / calls;
    state.counters["fix64_ns"] = fixedSeconds * 1e9 / calls;
    state.counters["ratio"] = fixedSeconds / bareSeconds;
    state.counters["allocs"] = static_cast<double>(allocations);
}

// ns per call of the heavier operations, over a spread of inputs.
template <class Body>
void PerCall(benchmark::State& state, Body body) {
    const std::uint64_t allocationsBefore = FixmathBench::AllocationCount();
    std::size_t i = 0;
    for (auto _ : state) {
        body(i);
        i = (i + 1) & (kCount - 1);
    }
    const std::uint64_t allocations = FixmathBench::AllocationCount() - allocationsBefore;
    state.counters["allocs"] = static_cast<double>(allocations);
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::vector<Fix64> Values(i64 lo, i64 hi) {
    std::mt19937_64 rng(7);
    std::vector<Fix64> values;
    for (std::size_t i = 0; i < kCount; ++i) {
        values.push_back(Fix64::FromRaw(lo + static_cast<i64>(rng() % static_cast<std::uint64_t>(hi - lo))));
    }
    return values;
}

void Sin(benchmark::State& state) {
    const auto angles = Values(-4 * Fix64::PiTimes2, 4 * Fix64::PiTimes2);
    PerCall(state, [&](std::size_t i) { benchmark::DoNotOptimize(Fix64::Sin(angles[i])); });
}
void Sqrt(benchmark::State& state) {
    const auto values = Values(1, 10000 * 4096);
    PerCall(state, [&](std::size_t i) { benchmark::DoNotOptimize(Fix64::Sqrt(values[i])); });
}
void Normalize(benchmark::State& state) {
    const auto xs = Values(-500 * 4096, 500 * 4096), ys = Values(-300 * 4096, 300 * 4096);
    PerCall(state, [&](std::size_t i) {
        FixVector2 v(xs[i], ys[(i * 7) & (kCount - 1)]);
        v.Normalize();
        benchmark::DoNotOptimize(v);
    });
}
void MoveTowards(benchmark::State& state) {
    const auto xs = Values(-500 * 4096, 500 * 4096), ys = Values(-300 * 4096, 300 * 4096);
    const Fix64 step(0.25f);
    PerCall(state, [&](std::size_t i) {
        const FixVector2 current(xs[i], ys[i]);
        const FixVector2 target(ys[(i * 7) & (kCount - 1)], xs[(i * 13) & (kCount - 1)]);
        benchmark::DoNotOptimize(FixVector2::MoveTowards(current, target, step));
    });
}

BENCHMARK(Fix64Add);
BENCHMARK(Fix64Mul);
BENCHMARK(Fix64Div);
BENCHMARK(Fix64MulChain);
BENCHMARK(Sin);
BENCHMARK(Sqrt);
BENCHMARK(Normalize);
BENCHMARK(MoveTowards);

}  // namespace

BENCHMARK_MAIN();
