// One cold download of a package's current version from a CDN, for bench/assets/download_bench.sh:
//   assets_download_bench <streaming-assets> <data-folder> <cdn-base-url> <concurrency> [sync]
// Prints "seconds=<wall time of the download> cpu_seconds=<CPU time of the process meanwhile>
// peak_rss_kib=<peak resident memory> files=<n> bytes=<n>". Both times cover the downloader only
// (from BeginDownload to completion), the CPU time every thread's, user and system; the script
// times the whole curl process, start-up included.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/BenchClock.h"
#include "platform/assets/AssetPackageManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "tests/assets/TestSupport.h"

namespace {

// Downloads may take long here: the bound only keeps a broken server from hanging the program.
bool Wait(const std::shared_ptr<Engine::AsyncOperation>& op) { return AssetsTest::WaitFor(op, 3600); }

// The download's own wait: the frame loop stepped once a millisecond, so that the main thread's
// share of the CPU time is the download's work (progress, completion) rather than the stepping
// itself (a game steps once a frame; the end is still seen within a millisecond).
bool WaitForDownload(const std::shared_ptr<Engine::AsyncOperation>& op) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::hours(1);
    while (!op->IsDone()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Engine::FrameLoop::Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: assets_download_bench <streaming-assets> <data> <base-url> <concurrency> [sync]\n");
        return 2;
    }
    Engine::Application::SetStreamingAssetsPath(argv[1]);
    Engine::Application::SetPersistentDataPath(argv[2]);
    Assets::AssetPackageManager::Initialize();
    auto package = Assets::AssetPackageManager::CreatePackage("GameRes");
    auto remote = std::make_shared<AssetsTest::PrefixRemote>(std::vector<std::string>{argv[3]});
    Assets::CacheFileSystemParameters cache;
    cache.remoteServices = remote;
    cache.fileVerifyLevel = Assets::FileVerifyLevel::Low;
    cache.syncWrites = argc > 5 && std::string(argv[5]) == "sync";
    auto init = package->InitializeAsync(Assets::InitializeParameters::Host({}, cache));
    Wait(init);
    auto version = package->RequestPackageVersionAsync(true, 60);
    Wait(version);
    remote->SetVersion(version->PackageVersion());
    auto manifest = package->LoadPackageManifestAsync(version->PackageVersion(), 60);
    Wait(manifest);
    if (manifest->Status() != Assets::OperationStatus::Succeeded) {
        std::fprintf(stderr, "%s\n", manifest->Error().c_str());
        return 1;
    }
    auto downloader = package->CreateResourceDownloader(std::stoi(argv[4]), 3);
    const auto started = std::chrono::steady_clock::now();
    const double cpuStarted = Bench::ProcessCpuSeconds();
    downloader->BeginDownload();
    if (!WaitForDownload(downloader)) {
        std::fprintf(stderr, "the download did not end within an hour\n");
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double cpuSeconds = Bench::ProcessCpuSeconds() - cpuStarted;
    if (downloader->Status() != Assets::OperationStatus::Succeeded) {
        std::fprintf(stderr, "%s\n", downloader->Error().c_str());
        return 1;
    }
    std::printf("seconds=%.3f cpu_seconds=%.3f peak_rss_kib=%ld files=%d bytes=%lld\n", seconds, cpuSeconds, PeakRssKiB(),
                downloader->TotalDownloadCount(), static_cast<long long>(downloader->TotalDownloadBytes()));
    return 0;
}
