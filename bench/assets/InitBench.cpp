// Initialisation of a host-mode package whose cache holds 20,000 entries, at the lowest
// verification level, against the reference: a plain loop that stats the same files.
// Both run in the same program; the ratio is reported as the counter "ratio_to_stat_loop".

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/AssetPackageManager.h"
#include "platform/assets/ManifestSignature.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"

namespace fs = std::filesystem;

namespace {

// Sets both the number of cache files written and the verified count that each initialisation must
// report, so the two stay in step when it changes.
constexpr int EntryCount = 20000;

// Builds the folder tree once for both benchmarks: a built-in folder holding just a public key,
// and a cache folder with one file per entry. The two application paths are set last, so a Fixture
// must exist before a package is initialised.
struct Fixture {
    fs::path root;
    std::vector<std::string> paths;
    Fixture() {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a mutable string.
        std::string pattern = (fs::temp_directory_path() / "tarmac-initbench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        fs::create_directories(root / "sa/GameRes");
        std::ofstream(root / "sa/GameRes/GameRes.pub") << Assets::ManifestSignature::GenerateKeyPair().publicPem;
        const fs::path files = root / "data/Packages/GameRes/files";
        fs::create_directories(files);
        char hash[65];
        for (int i = 0; i < EntryCount; ++i) {
            // Zero-padded to 64 hex digits, which with the terminator fills the buffer exactly; i
            // = 255 gives 62 zeros and then "ff".
            std::snprintf(hash, sizeof hash, "%064x", i);
            // Sizes run from 100 to 149: i = 73 gives 123, so that file's name ends in "_123" and
            // it holds 123 bytes. The content is filler, not derived from the hash in the name.
            const std::string size = std::to_string(100 + i % 50);
            const fs::path path = files / (std::string(hash) + "_" + size);
            std::ofstream(path) << std::string(std::stoul(size), 'x');
            paths.push_back(path.string());
        }
        Engine::Application::SetStreamingAssetsPath((root / "sa").string());
        Engine::Application::SetPersistentDataPath((root / "data").string());
    }
    ~Fixture() { fs::remove_all(root); }
};

// Built on the first call and removed at program exit; both benchmarks call it before their timed
// loops, so the file writing is not measured.
Fixture& F() {
    static Fixture fixture;
    return fixture;
}

class NoRemote final : public Assets::IRemoteServices {
public:
    std::vector<std::string> GetRemoteUrls(const std::string&) override { return {}; }
};

// Mean times of the reference, so the ratio compares means rather than single runs.
double statTotal = 0;
int statRuns = 0;

void BM_StatLoop(benchmark::State& state) {
    auto& f = F();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int64_t total = 0;
        struct stat st {};
        for (const auto& path : f.paths)
            if (::stat(path.c_str(), &st) == 0) total += st.st_size;
        // Keeps the compiler from discarding the sum as unused.
        benchmark::DoNotOptimize(total);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        statTotal += seconds;
        ++statRuns;
        state.SetIterationTime(seconds);
    }
}

void BM_InitializeLowLevel(benchmark::State& state) {
    // Called for its side effects: with a filter that leaves out BM_StatLoop, nothing else would
    // have created the files and set the paths.
    F();
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        Assets::AssetPackageManager::Initialize();
        auto package = Assets::AssetPackageManager::CreatePackage("GameRes");
        Assets::CacheFileSystemParameters cache;
        cache.remoteServices = std::make_shared<NoRemote>();
        cache.fileVerifyLevel = Assets::FileVerifyLevel::Low;
        cache.fileVerifyMaxConcurrency = 32;
        const auto start = std::chrono::steady_clock::now();
        auto init = package->InitializeAsync(Assets::InitializeParameters::Host({}, cache));
        // Completion reaches the main thread through the frame loop; poll it without sleeping.
        while (!init->IsDone()) Engine::FrameLoop::Step();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        ++runs;
        state.SetIterationTime(seconds);
        // A run that verified fewer entries did less work, so its time must not count as a result.
        if (init->VerifiedFileCount() != EntryCount) state.SkipWithError("not every entry verified");
        Assets::AssetPackageManager::Destroy();
    }
    // Means of 30 ms here and 20 ms for the loop give 1.5. Without a prior BM_StatLoop run there
    // is no divisor, and the counter is left out.
    if (statRuns > 0 && runs > 0) state.counters["ratio_to_stat_loop"] = (total / runs) / (statTotal / statRuns);
}

}  // namespace

// Registered first because benchmarks run in registration order by default, and the ratio needs
// these totals.
BENCHMARK(BM_StatLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_InitializeLowLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
