// Loading a 5 MiB module from bytes against dlopen of the same library from a file, in the same
// run. The from-bytes case is the loader's path for bytes it has not seen: a memory file written
// with the bytes, dlopen of "/proc/self/fd/N" (no module of that size was loaded, so there is
// nothing to compare). Both cases unload after each load so
// every iteration is a fresh load. Also reported: the reuse path (bytes loaded before: one
// comparison), the private-file fallback, and a plain 5 MiB memcpy as the floor of any copy.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/hotrt/ModuleLoader.h"
#include "platform/hotrt/detail/ImageFile.h"

namespace {

std::vector<std::uint8_t> ModuleBytes() {
    std::ifstream in(PADDED_MODULE_PATH, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void DlopenFromFile(benchmark::State& state) {
    for (auto _ : state) {
        void* handle = dlopen(PADDED_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            state.SkipWithError(dlerror());
            return;
        }
        dlclose(handle);
    }
}

void LoadFromBytes(benchmark::State& state) {
    const auto bytes = ModuleBytes();
    for (auto _ : state) {
        auto image = HotRuntime::detail::ImageFile::Create(bytes, false);
        void* handle = HotRuntime::detail::OpenLibrary(image.LoaderPath());
        dlclose(handle);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void LoadFromBytesPrivateFile(benchmark::State& state) {
    const auto bytes = ModuleBytes();
    for (auto _ : state) {
        auto image = HotRuntime::detail::ImageFile::Create(bytes, true);
        void* handle = HotRuntime::detail::OpenLibrary(image.LoaderPath());
        image.Unlink();
        dlclose(handle);
    }
}

void LoadFromBytesAgain(benchmark::State& state) {
    const auto bytes = ModuleBytes();
    HotRuntime::ModuleLoader::LoadFromBytes(bytes);
    for (auto _ : state) benchmark::DoNotOptimize(HotRuntime::ModuleLoader::LoadFromBytes(bytes));
}

void CopyFloor(benchmark::State& state) {
    const auto bytes = ModuleBytes();
    std::vector<std::uint8_t> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(DlopenFromFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadFromBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadFromBytesPrivateFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadFromBytesAgain)->Unit(benchmark::kMicrosecond);
BENCHMARK(CopyFloor)->Unit(benchmark::kMicrosecond);

// Keeps each case's time per iteration, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The private-file case writes under the data folder; keep it out of the working folder.
    Engine::Application::SetPersistentDataPath(std::string(TARMAC_BINARY_DIR) + "/bench/hotrt/PersistentData");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* name) {
        auto reference = reporter.times.find("DlopenFromFile");
        auto measured = reporter.times.find(name);
        if (reference == reporter.times.end() || measured == reporter.times.end() || reference->second <= 0) return;
        std::printf("ratio %s / DlopenFromFile = %.2f\n", name, measured->second / reference->second);
    };
    ratio("LoadFromBytes");
    ratio("LoadFromBytesPrivateFile");
    ratio("LoadFromBytesAgain");
    ratio("CopyFloor");
    return 0;
}
