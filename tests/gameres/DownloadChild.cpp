// A downloader in a process of its own: initialise host mode, request the version, load its
// manifest and download everything missing. The kill test ends it at random points.
//   gameres_download_child <streaming-assets> <data-folder> <cdn-base-url> [sync]

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/assets/AssetPackageManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "tests/assets/TestSupport.h"

namespace {

// Downloads may take long here: the bound only keeps a broken server from hanging the program.
bool Wait(const std::shared_ptr<Engine::AsyncOperation>& op) { return AssetsTest::WaitFor(op, 3600); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: gameres_download_child <streaming-assets> <data-folder> <cdn-base-url> [sync]\n");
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
    cache.syncWrites = argc == 5 && std::string(argv[4]) == "sync";
    auto init = package->InitializeAsync(Assets::InitializeParameters::Host({}, cache));
    Wait(init);
    if (init->Status() != Assets::OperationStatus::Succeeded) return std::fprintf(stderr, "%s\n", init->Error().c_str()), 1;
    auto version = package->RequestPackageVersionAsync(true, 30);
    Wait(version);
    if (version->Status() != Assets::OperationStatus::Succeeded) return 1;
    remote->SetVersion(version->PackageVersion());
    auto manifest = package->LoadPackageManifestAsync(version->PackageVersion(), 30);
    Wait(manifest);
    if (manifest->Status() != Assets::OperationStatus::Succeeded) return 1;
    auto downloader = package->CreateResourceDownloader(4, 1);
    downloader->BeginDownload();
    Wait(downloader);
    return downloader->Status() == Assets::OperationStatus::Succeeded ? 0 : 1;
}
