// Framework benchmarks; each measures its reference in the same run and reports `ratio`.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <simdjson.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/ConfigManager.h"
#include "framework/Lang.h"
#include "framework/rows/ItemConfig.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextResources.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Data(const std::string& name) { return std::string(TARMAC_BENCH_DATA) + "/" + name; }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

size_t HeapInUse() { return mallinfo2().uordblks; }

const std::string& TablePath() {
    static const std::string path = Data("Resources/config/generated/full_json_runtime/ItemConfig.json");
    return path;
}

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    Engine::Log::SetSinks({});
    Engine::TextResources::SetRoot(Data("Resources"));
    Core::Lang::LoadFromText(ReadAll(Data("Resources/item_lang.txt")));
}

void TableBuild(benchmark::State& state) {
    Setup();
    const simdjson::padded_string file = simdjson::padded_string(ReadAll(TablePath()));
    simdjson::dom::parser parser;
    auto& configs = Core::ConfigManager::Instance();
    configs.Clear();
    benchmark::DoNotOptimize(configs.GetCount<ItemConfig>());  // warm: folder scan, parser buffers
    double reference = 0, subject = 0;
    size_t tableBytes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        simdjson::dom::element root;
        if (parser.parse(file).get(root)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
        reference += Seconds(Clock::now() - start);

        configs.ReloadLanguage();
        const size_t before = HeapInUse();
        start = Clock::now();
        const size_t count = configs.GetCount<ItemConfig>();
        subject += Seconds(Clock::now() - start);
        tableBytes = HeapInUse() - before;
        if (count != 50000) state.SkipWithError("unexpected row count");
    }
    state.counters["reference_ms"] = reference * 1e3 / static_cast<double>(state.iterations());
    state.counters["build_ms"] = subject * 1e3 / static_cast<double>(state.iterations());
    state.counters["ratio"] = subject / reference;
    state.counters["memory_ratio"] = static_cast<double>(tableBytes) / static_cast<double>(file.size());
}
BENCHMARK(TableBuild)->Unit(benchmark::kMillisecond)->Iterations(10);

void GetConfig(benchmark::State& state) {
    Setup();
    auto& configs = Core::ConfigManager::Instance();
    const size_t count = configs.GetCount<ItemConfig>();
    std::vector<int64_t> ids(4096);
    std::mt19937_64 rng(7);
    for (auto& id : ids) id = 100000 + static_cast<int64_t>(rng() % count);
    std::unordered_map<int64_t, const void*> reference;
    for (const auto& row : configs.GetConfigs<ItemConfig>()) reference.emplace(row->id, row.get());

    constexpr int Batch = 1 << 16;
    double referenceTime = 0, subjectTime = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < Batch; ++i) benchmark::DoNotOptimize(reference.find(ids[i & 4095])->second);
        referenceTime += Seconds(Clock::now() - start);
        start = Clock::now();
        for (int i = 0; i < Batch; ++i) benchmark::DoNotOptimize(configs.GetConfig<ItemConfig>(ids[i & 4095]));
        subjectTime += Seconds(Clock::now() - start);
    }
    const double n = static_cast<double>(state.iterations()) * Batch;
    state.counters["reference_ns"] = referenceTime * 1e9 / n;
    state.counters["get_ns"] = subjectTime * 1e9 / n;
    state.counters["ratio"] = subjectTime / referenceTime;
}
BENCHMARK(GetConfig);

void LangLoad(benchmark::State& state) {
    Setup();
    // Padded like the texts the engine's resource store hands out.
    std::string text = ReadAll(Data("lang_entries.json"));
    text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    const simdjson::padded_string file(text);
    simdjson::dom::parser parser;
    double reference = 0, subject = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        simdjson::dom::element root;
        if (parser.parse(file).get(root)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
        reference += Seconds(Clock::now() - start);
        start = Clock::now();
        Core::Lang::LoadFromText(text);
        subject += Seconds(Clock::now() - start);
    }
    if (Core::Lang::Get("@lang_key_99999") == "@lang_key_99999") state.SkipWithError("entries not loaded");
    state.counters["reference_ms"] = reference * 1e3 / static_cast<double>(state.iterations());
    state.counters["load_ms"] = subject * 1e3 / static_cast<double>(state.iterations());
    state.counters["ratio"] = subject / reference;
}
BENCHMARK(LangLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

void LangGet(benchmark::State& state) {
    Setup();
    Core::Lang::LoadFromText(ReadAll(Data("lang_entries.json")));
    std::vector<std::string> keys;
    std::unordered_map<std::string, std::string> reference;
    std::mt19937 rng(3);
    for (int i = 0; i < 4096; ++i) keys.push_back("@lang_key_" + std::to_string(rng() % 100000));
    for (int i = 0; i < 100000; ++i) {
        const std::string key = "@lang_key_" + std::to_string(i);
        reference.emplace(key, Core::Lang::Get(key));
    }
    constexpr int Batch = 1 << 15;
    double referenceTime = 0, subjectTime = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < Batch; ++i) {
            std::string copy = reference.find(keys[i & 4095])->second;
            benchmark::DoNotOptimize(copy);
        }
        referenceTime += Seconds(Clock::now() - start);
        start = Clock::now();
        for (int i = 0; i < Batch; ++i) {
            std::string text = Core::Lang::Get(keys[i & 4095]);
            benchmark::DoNotOptimize(text);
        }
        subjectTime += Seconds(Clock::now() - start);
    }
    const double n = static_cast<double>(state.iterations()) * Batch;
    state.counters["reference_ns"] = referenceTime * 1e9 / n;
    state.counters["get_ns"] = subjectTime * 1e9 / n;
    state.counters["ratio"] = subjectTime / referenceTime;
}
BENCHMARK(LangGet);

}  // namespace

BENCHMARK_MAIN();
