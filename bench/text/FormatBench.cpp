// Speed of numeric and composite formatting against fmt doing the nearest equivalent work in the
// same iteration over the same values (fmt rounds and groups differently, so this compares cost,
// not output). Counters: `reference_ns` and `ours_ns` per value, `ratio` = ours / reference.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/text/CompositeFormat.h"
#include "platform/text/NumberFormat.h"

namespace {

using Clock = std::chrono::steady_clock;

// Values a game text shows: prices, percentages, damage numbers, with a few long fractions.
std::vector<double> Values() {
    std::mt19937_64 rng(42);
    std::vector<double> values;
    for (int i = 0; i < 4096; ++i) {
        const double magnitude = std::pow(10.0, static_cast<double>(rng() % 9) - 2.0);
        values.push_back(static_cast<double>(rng() % 1000000) / 1000000.0 * magnitude);
    }
    return values;
}

template <class Ours, class Reference>
void Compare(benchmark::State& state, Ours ours, Reference reference) {
    const std::vector<double> values = Values();
    double oursSeconds = 0;
    double referenceSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const double v : values) benchmark::DoNotOptimize(reference(v));
        const auto middle = Clock::now();
        for (const double v : values) benchmark::DoNotOptimize(ours(v));
        const auto end = Clock::now();
        referenceSeconds += std::chrono::duration<double>(middle - start).count();
        oursSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double count = static_cast<double>(state.iterations()) * static_cast<double>(values.size());
    state.counters["reference_ns"] = referenceSeconds / count * 1e9;
    state.counters["ours_ns"] = oursSeconds / count * 1e9;
    state.counters["ratio"] = oursSeconds / referenceSeconds;
}

void FixedTwoDecimals(benchmark::State& state) {
    Compare(
        state, [](double v) { return Text::NumberFormat::Format(v, "F2"); },
        [](double v) { return fmt::format("{:.2f}", v); });
}

void Shortest(benchmark::State& state) {
    Compare(
        state, [](double v) { return Text::NumberFormat::Format(v, ""); }, [](double v) { return fmt::format("{}", v); });
}

void CustomGrouped(benchmark::State& state) {
    Compare(
        state, [](double v) { return Text::NumberFormat::Format(v, "#,##0.00"); },
        [](double v) { return fmt::format("{:.2f}", v); });
}

void CompositeText(benchmark::State& state) {
    Compare(
        state, [](double v) { return Text::CompositeFormat::Format("第{0}层，伤害{1:N0}（{2:P1}）", 12, v, v / 1e6); },
        [](double v) { return fmt::format("第{}层，伤害{:.0f}（{:.1f} %）", 12, v, v / 1e4); });
}

}  // namespace

BENCHMARK(FixedTwoDecimals);
BENCHMARK(Shortest);
BENCHMARK(CustomGrouped);
BENCHMARK(CompositeText);
BENCHMARK_MAIN();
