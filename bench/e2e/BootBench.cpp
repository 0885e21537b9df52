// An up-to-date cold boot on loopback, from wake to AfterSceneLoad, beside the bare sequence of
// the operations it awaits, measured in the same run.
// Run: build/<dir>/bench/e2e/bench_e2e_boot

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/gameboot/FirstScene.h"
#include "bench/BenchClock.h"
#include "apps/gameres/BuiltinInstaller.h"
#include "apps/gameres/CdnServer.h"
#include "apps/gameres/KeyFiles.h"
#include "apps/gameres/PackageBuilder.h"
#include "boot/GameEntry.h"
#include "hotfix/HotfixLauncher.h"
#include "platform/assets/AssetPackageManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/WebRequest.h"
#include "platform/engine/World.h"
#include "platform/hotrt/TypeRegistry.h"
#include "platform/java/VmHost.h"
#include "sdk/SdkBridge.h"
#include "update/KestrelLauncher.h"
#include "update/ResourceServerConfig.h"
#include "update/ResourceSystemBootstrapper.h"
#include "update/ResourceUpdateFlow.h"
#include "update/ShaderPreload.h"

namespace {

namespace fs = std::filesystem;
using namespace Game::AOT;

void Write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

double ThreadCpuMs() { return Bench::ThreadCpuSeconds() * 1e3; }

std::string FileUrl(const fs::path& path) { return "file://" + path.string(); }

bool LoginSceneLoaded() { return Engine::SceneManager::ActiveScene().name == GameEntry::LoginSceneName; }

// The packaged files of the build (module and metadata) plus a built-in package v1 that is also
// the CDN's current version, so nothing is left to download.
struct Fixture {
    fs::path root = fs::temp_directory_path() / ("tarmac-bench-e2e-" + std::to_string(::getpid()));
    std::unique_ptr<GameRes::CdnServer> server;

    Fixture() {
        fs::remove_all(root);
        const fs::path assets = root / "assets", cdn = root / "cdn", keys = root / "keys";
        fs::create_directories(Streaming());
        fs::copy(BENCH_PACKAGED_DIR, Streaming(), fs::copy_options::recursive);
        for (int i = 0; i < 50; ++i) Write(assets / ("config/t" + std::to_string(i) + ".json"), "{\"id\": " + std::to_string(i) + "}");
        GameRes::KeyFiles::Generate(keys.string());
        GameRes::BuildOptions build;
        build.assetsDir = assets.string();
        build.cdnDir = cdn.string();
        build.version = "v1";
        build.privateKeyPath = (keys / GameRes::KeyFiles::PrivateKeyName).string();
        GameRes::PackageBuilder::Build(build);
        GameRes::InstallOptions install;
        install.cdnDir = cdn.string();
        install.streamingAssetsDir = Streaming().string();
        install.publicKeyPath = (keys / GameRes::KeyFiles::PublicKeyName).string();
        GameRes::BuiltinInstaller::Install(install);
        Write(cdn / "app_config.json", R"({"minAppVersion": "0.1"})");
        server = std::make_unique<GameRes::CdnServer>(cdn.string());
        server->Start(0);
        Write(Streaming() / "GameConfig" / "ResourceServerConfig.json", "{\"cdnUrls\": [\"" + server->BaseUrl() + "\"]}");
        Java::VmHost::Configure({.classPath = BENCH_CLASS_PATH, .javaHome = {}, .options = {"-Xmx128m", "-XX:-UsePerfData"}});
        Java::VmHost::Get();  // the VM's start is not part of a boot
    }
    // Runs at exit, after engine state created during the runs is gone: touch none of it here.
    ~Fixture() {
        server->Stop();
        fs::remove_all(root);
    }
    fs::path Streaming() const { return root / "streaming"; }

    // A fresh process as far as the boot can tell: no package manager, no loaded entry type, an
    // empty data folder.
    void Reset() {
        Engine::World::Reset();
        KestrelLauncher::ResetForTests();
        ResourceServerConfig::Reset();
        ResourceSystemBootstrapper::ResetStatics();
        ResourceUpdateFlow::Reset();
        ShaderPreload::Reset();
        SDKModule::SdkBridge::ResetStatic();
        HotfixLauncher::DllBytesProvider = nullptr;
        HotfixLauncher::DllFileProvider = nullptr;
        HotRuntime::TypeRegistry::Unregister("Game.Hotfix.HotfixEntry", "Game.Hotfix");
        Engine::Application::Reset();
        Engine::Application::SetStreamingAssetsPath(Streaming().string());
        fs::remove_all(root / "data");
        Engine::Application::SetPersistentDataPath((root / "data").string());
        Engine::Preferences::Reset();
        GameBoot::FirstScene::Register();
    }
};

struct Cost {
    int64_t frames = 0;
    double cpuMs = 0;
};

// Steps frames until `done`, summing the main thread's CPU time inside the steps only. A short
// sleep between frames stands for the rest of a real frame.
Cost Drive(const std::function<bool()>& done) {
    Cost cost;
    while (!done() && !Engine::Application::IsQuitRequested()) {
        const double before = ThreadCpuMs();
        Engine::FrameLoop::Step();
        cost.cpuMs += ThreadCpuMs() - before;
        ++cost.frames;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        if (cost.frames > 200000) break;
    }
    return cost;
}

// Counts an await that has to wait (an operation not complete when reached).
template <class Op>
void CountWait(const std::shared_ptr<Op>& op, int& waits) {
    if (!op->IsDone()) ++waits;
}

// The operations the boot awaits, back to back, without the boot around them.
// Parameters by value: the frame outlives the caller's temporaries.
Engine::Routine BareOperations(fs::path streaming, std::string cdn, int& waits, bool& finished) {
    auto launch = Engine::WebRequest::Get(FileUrl(streaming / "GameConfig" / "ResourceServerConfig.json"));
    CountWait(launch, waits);
    co_await launch;
    // The SDK start-up waits for its two answers (protocol, initialisation) through the pump.
    co_await SDKModule::SdkBridge::InitializeRoutine(30);
    waits += 2;

    Assets::AssetPackageManager::Initialize();
    auto package = Assets::AssetPackageManager::CreatePackage("GameRes");
    auto remote = std::make_shared<KestrelLauncher::PrefixRemoteService>(std::vector<std::string>{cdn});
    Assets::CacheFileSystemParameters cache;
    cache.remoteServices = remote;
    cache.fileVerifyLevel = Assets::FileVerifyLevel::Low;
    auto init = package->InitializeAsync(Assets::InitializeParameters::Host({}, cache));
    CountWait(init, waits);
    co_await init;
    auto version = package->RequestPackageVersionAsync(true, 60);
    CountWait(version, waits);
    co_await version;
    remote->SetVersion(version->PackageVersion());
    auto manifest = package->LoadPackageManifestAsync(version->PackageVersion(), 60);
    CountWait(manifest, waits);
    co_await manifest;
    auto policy = Engine::WebRequest::Get(cdn + "/app_config.json", 10.0);
    CountWait(policy, waits);
    co_await policy;
    auto downloader = package->CreateResourceDownloader(8, 3);
    benchmark::DoNotOptimize(downloader->TotalDownloadCount());

    for (const char* file : {"AotMetadata/Game.Framework.dll.bytes", "AotMetadata/Game.Platform.dll.bytes",
                             "Hotfix/hotfix_list.txt", "Hotfix/Game.Hotfix.so"}) {
        auto read = Engine::WebRequest::Get(FileUrl(streaming / file));
        CountWait(read, waits);
        co_await read;
    }
    Engine::SceneManager::LoadScene(GameEntry::LoginSceneName);
    ++waits;  // the load happens in the next frame
    finished = true;
}

void BM_UpToDateBoot(benchmark::State& state) {
    Engine::Log::SetSinks({});
    static Fixture fixture;
    Cost boot, bare;
    int64_t waits = 0;
    bool warmed = false;
    for (auto _ : state) {
        if (!warmed) {
            // One untimed boot first: the first SDK call loads the Java classes.
            fixture.Reset();
            Engine::SceneManager::LoadSceneNow(GameBoot::FirstScene::Name);
            Drive(LoginSceneLoaded);
            warmed = true;
        }
        fixture.Reset();
        const double wakeStart = ThreadCpuMs();
        Engine::SceneManager::LoadSceneNow(GameBoot::FirstScene::Name);  // the boot component wakes
        const double wakeCpu = ThreadCpuMs() - wakeStart;
        Cost b = Drive(LoginSceneLoaded);
        b.cpuMs += wakeCpu;
        if (!LoginSceneLoaded() || !HotfixLauncher::HasEntry()) {
            state.SkipWithError("the boot did not reach the login scene");
            break;
        }

        fixture.Reset();
        bool finished = false;
        int w = 0;
        Engine::StartRoutine(BareOperations(fixture.Streaming(), fixture.server->BaseUrl(), w, finished));
        const Cost r = Drive([&] { return finished && LoginSceneLoaded(); });
        boot.frames += b.frames;
        boot.cpuMs += b.cpuMs;
        bare.frames += r.frames;
        bare.cpuMs += r.cpuMs;
        waits += w;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["boot_frames"] = static_cast<double>(boot.frames) / n;
    state.counters["ref_frames"] = static_cast<double>(bare.frames) / n;
    state.counters["waits"] = static_cast<double>(waits) / n;
    state.counters["frames_ratio"] =
        static_cast<double>(boot.frames) / static_cast<double>(std::max<int64_t>(1, bare.frames));
    state.counters["boot_cpu_ms"] = boot.cpuMs / n;
    state.counters["ref_cpu_ms"] = bare.cpuMs / n;
    state.counters["cpu_ratio"] = boot.cpuMs / std::max(1e-9, bare.cpuMs);
    fixture.Reset();
    Engine::World::Reset();
    Engine::WebRequest::Shutdown();
}
BENCHMARK(BM_UpToDateBoot)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
