// The resource stage against an up-to-date package of 5,000, 50,000 and 200,000 assets on
// loopback, beside the bare package operations it awaits, measured in the same run; the costs
// per asset show whether any step grows faster than the package.
// Run: build/default/bench/update/bench_update_resource_stage

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <map>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "apps/gameres/BuiltinInstaller.h"
#include "apps/gameres/CdnServer.h"
#include "apps/gameres/KeyFiles.h"
#include "apps/gameres/PackageBuilder.h"
#include "bench/BenchClock.h"
#include "platform/assets/AssetPackageManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/WebRequest.h"
#include "platform/engine/World.h"
#include "update/KestrelLauncher.h"
#include "update/ResourceServerConfig.h"
#include "update/ResourceSystemBootstrapper.h"
#include "update/ResourceUpdateFlow.h"

namespace {

namespace fs = std::filesystem;
using namespace Game::AOT;

void Write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

double ThreadCpuMs() { return Bench::ThreadCpuSeconds() * 1e3; }

// One package version of `count` files, built, installed as the built-in copy (so nothing is
// left to download) and served from a CDN folder.
struct Fixture {
    fs::path root;
    std::unique_ptr<GameRes::CdnServer> server;

    explicit Fixture(int count)
        : root(fs::temp_directory_path() /
               ("tarmac-bench-update-" + std::to_string(::getpid()) + "-" + std::to_string(count))) {
        fs::remove_all(root);
        const fs::path assets = root / "assets", cdn = root / "cdn", keys = root / "keys";
        // A thousand files to a folder, as a real package spreads them.
        for (int i = 0; i < count; ++i)
            Write(assets / ("bulk/d" + std::to_string(i / 1000) + "/a" + std::to_string(i) + ".txt"), "asset " + std::to_string(i));
        GameRes::KeyFiles::Generate(keys.string());
        GameRes::BuildOptions build;
        build.assetsDir = assets.string();
        build.cdnDir = cdn.string();
        build.version = "v1";
        build.privateKeyPath = (keys / GameRes::KeyFiles::PrivateKeyName).string();
        GameRes::PackageBuilder::Build(build);
        GameRes::InstallOptions install;
        install.cdnDir = cdn.string();
        install.streamingAssetsDir = (root / "streaming").string();
        install.publicKeyPath = (keys / GameRes::KeyFiles::PublicKeyName).string();
        GameRes::BuiltinInstaller::Install(install);
        Write(cdn / "app_config.json", R"({"minAppVersion": "0.1"})");
        server = std::make_unique<GameRes::CdnServer>(cdn.string());
        server->Start(0);
        Write(root / "streaming" / "GameConfig" / "ResourceServerConfig.json",
              "{\"cdnUrls\": [\"" + server->BaseUrl() + "\"]}");
    }
    ~Fixture() {
        Engine::WebRequest::Shutdown();
        server->Stop();
        fs::remove_all(root);
    }

    // A fresh process state: no package manager, the launch file read, an empty cache.
    void Reset() {
        Engine::World::Reset();
        KestrelLauncher::ResetForTests();
        ResourceServerConfig::Reset();
        ResourceSystemBootstrapper::ResetStatics();
        ResourceUpdateFlow::Reset();
        Engine::Application::SetStreamingAssetsPath((root / "streaming").string());
        fs::remove_all(root / "data");
        Engine::Application::SetPersistentDataPath((root / "data").string());
        Engine::Preferences::Reset();
        auto load = Engine::StartRoutine(ResourceServerConfig::LoadBuiltinRoutine());
        Engine::FrameLoop::StepUntil([&] { return !load.IsRunning(); });
    }
};

// One fixture per package size, kept for the whole run (building the large ones takes a while).
Fixture& FixtureFor(int count) {
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& fixture = fixtures[count];
    if (!fixture) fixture = std::make_unique<Fixture>(count);
    return *fixture;
}

struct Cost {
    int64_t frames = 0;
    double cpuMs = 0;
    double wallMs = 0;
};

// Steps frames until `done`, summing the main thread's CPU time inside the steps only. A short
// sleep between frames stands for the rest of a real frame.
Cost Drive(const std::function<bool()>& done) {
    Cost cost;
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        const double before = ThreadCpuMs();
        Engine::FrameLoop::Step();
        cost.cpuMs += ThreadCpuMs() - before;
        ++cost.frames;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        if (cost.frames > 200000) break;
    }
    cost.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return cost;
}

// The same awaited operations without the stage around them.
Engine::Routine BareOperations(bool& finished) {
    Assets::AssetPackageManager::Initialize();
    auto package = Assets::AssetPackageManager::CreatePackage("GameRes");
    auto remote = std::make_shared<KestrelLauncher::PrefixRemoteService>(ResourceServerConfig::Current()->cdnUrls);
    Assets::CacheFileSystemParameters cache;
    cache.remoteServices = remote;
    cache.fileVerifyLevel = Assets::FileVerifyLevel::Low;
    auto init = package->InitializeAsync(Assets::InitializeParameters::Host({}, cache));
    co_await init;
    auto version = package->RequestPackageVersionAsync(true, 60);
    co_await version;
    remote->SetVersion(version->PackageVersion());
    auto manifest = package->LoadPackageManifestAsync(version->PackageVersion(), 60);
    co_await manifest;
    auto policy = Engine::WebRequest::Get(ResourceServerConfig::PrimaryCdnUrl() + "/app_config.json", 10.0);
    co_await policy;
    auto downloader = package->CreateResourceDownloader(8, 3);
    benchmark::DoNotOptimize(downloader->TotalDownloadCount());
    finished = true;
}

void BM_ResourceStageUpToDate(benchmark::State& state) {
    Engine::Log::SetSinks({});
    const int assets = static_cast<int>(state.range(0));
    Fixture& fixture = FixtureFor(assets);
    Cost stage, bare;
    int64_t iteration = 0;
    for (auto _ : state) {
        bool upToDate = false;
        auto runStage = [&] {
            fixture.Reset();
            ResourceSystemBootstrapper::EnsureStarted();
            const Cost cost = Drive([] { return ResourceSystemBootstrapper::IsSettled(); });
            upToDate = ResourceSystemBootstrapper::IsReady() && !ResourceUpdateFlow::HasFatalFailure() &&
                       !ResourceUpdateFlow::HasPendingUpdate();
            return cost;
        };
        auto runBare = [&] {
            fixture.Reset();
            bool finished = false;
            Engine::StartRoutine(BareOperations(finished));
            return Drive([&] { return finished; });
        };
        // Alternate the order, so that neither side profits from warm caches of the other.
        Cost s, b;
        if (iteration++ % 2 == 0) {
            s = runStage();
            b = runBare();
        } else {
            b = runBare();
            s = runStage();
        }
        if (!upToDate) {
            state.SkipWithError("the stage did not settle up to date");
            break;
        }
        stage.frames += s.frames;
        stage.cpuMs += s.cpuMs;
        stage.wallMs += s.wallMs;
        bare.frames += b.frames;
        bare.cpuMs += b.cpuMs;
        bare.wallMs += b.wallMs;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["stage_frames"] = stage.frames / n;
    state.counters["bare_frames"] = bare.frames / n;
    state.counters["frames_ratio"] = static_cast<double>(stage.frames) / static_cast<double>(std::max<int64_t>(1, bare.frames));
    state.counters["stage_cpu_ms"] = stage.cpuMs / n;
    state.counters["bare_cpu_ms"] = bare.cpuMs / n;
    state.counters["cpu_ratio"] = stage.cpuMs / std::max(1e-9, bare.cpuMs);
    // Per asset, in microseconds: main-thread CPU time and wall time of the stage and the bare
    // operations. Flat across the sizes means nothing grows faster than the package.
    state.counters["stage_cpu_us_per_asset"] = stage.cpuMs * 1e3 / (n * assets);
    state.counters["stage_wall_us_per_asset"] = stage.wallMs * 1e3 / (n * assets);
    state.counters["bare_wall_us_per_asset"] = bare.wallMs * 1e3 / (n * assets);
    state.counters["wall_ratio"] = stage.wallMs / std::max(1e-9, bare.wallMs);
    fixture.Reset();
}
BENCHMARK(BM_ResourceStageUpToDate)->ArgName("assets")->Arg(5000)->Arg(50000)->Arg(200000)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
