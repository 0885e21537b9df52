/*
 * Turns two package assets into SDL surfaces and raises a generation number when they change, so a
 * viewer knows when to upload them again. The per-frame Refresh and the one-off ReadBuiltin both
 * end in the private Refresh, which compares a picture's recorded version and package with the
 * current ones, loads the raw bytes and hands them to Decode. A failed load or decode leaves the
 * earlier surface and the generation as they were.
 */
#include "apps/gameboot/PackageImages.h"

#include <SDL_image.h>

#include <chrono>
#include <thread>

#include "platform/assets/AssetPackageManager.h"
#include "platform/assets/RawBytesAsset.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "update/KestrelLauncher.h"

namespace GameBoot {

SdlPtr<SDL_Surface> PackageImages::Decode(const void* bytes, size_t size, std::string& error) {
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    // The 1 makes IMG_Load_RW close the stream even when decoding fails, so there is nothing to
    // free here. The stream reads `bytes` in place, so they must outlive this call; the surface
    // holds its own pixels.
    SdlPtr<SDL_Surface> surface(stream ? IMG_Load_RW(stream, 1) : nullptr);
    if (!surface) error = IMG_GetError();
    return surface;
}

void PackageImages::Refresh(Assets::ResourcePackage& package, Picture& picture) {
    const std::string version = package.GetPackageVersion();
    if (version == picture.version && &package == picture.package) return;
    if (!package.IsAssetAvailable(picture.address)) return;  // not downloaded yet: keep the last one
    // Recorded before the load, so a broken picture is logged once and not every frame, but after
    // the availability check, so a missing file is asked for again next frame.
    picture.version = version;
    picture.package = &package;
    auto handle = package.LoadAssetSync<Assets::RawBytesAsset>(picture.address);
    auto raw = handle->IsValid() ? handle->GetAssetObject<Assets::RawBytesAsset>() : nullptr;
    std::string error = handle->Error();
    SdlPtr<SDL_Surface> surface = raw ? Decode(raw->Bytes().data(), raw->Bytes().size(), error) : nullptr;
    if (!surface) {
        // Not tried again for this version: the file is there but is no picture.
        Engine::Log::Warning("[gameboot] 无法显示图片 " + std::string(picture.address) + "：" + error);
        return;
    }
    picture.surface = std::move(surface);
    ++generation_;
}

void PackageImages::Refresh() {
    const auto& package = Game::AOT::KestrelLauncher::Package();
    if (!package || !package->IsValid() || !package->ActiveManifest()) return;
    Refresh(*package, logo_);
    Refresh(*package, background_);
}

void PackageImages::Use(SdlPtr<SDL_Surface> logo, SdlPtr<SDL_Surface> background) {
    logo_.surface = std::move(logo);
    background_.surface = std::move(background);
    ++generation_;
}

void PackageImages::ReadBuiltin() {
    using Assets::AssetPackageManager;
    if (AssetPackageManager::IsInitialized()) return;  // the boot's package may exist already
    AssetPackageManager::Initialize();
    // Declared before `package` and `version`, so those are released first and the manager is
    // destroyed last, on each early return too.
    struct Teardown {
        ~Teardown() { AssetPackageManager::Destroy(); }
    } teardown;
    auto package = AssetPackageManager::CreatePackage(Game::AOT::KestrelLauncher::PackageName);
    // The operations complete in a frame step once their worker is done; a millisecond between
    // steps keeps the wait from spinning. Bounded, so a stuck read cannot hold up the boot.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(BuiltinReadSeconds);
    const auto succeeded = [&](const std::shared_ptr<Assets::PackageOperation>& operation) {
        while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline) {
            Engine::FrameLoop::Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return operation->Status() == Assets::OperationStatus::Succeeded;
    };
    if (!succeeded(package->InitializeAsync(Assets::InitializeParameters::Offline()))) return;
    auto version = package->RequestPackageVersionAsync(false, 0);
    if (!succeeded(version) || !succeeded(package->LoadPackageManifestAsync(version->PackageVersion(), 0))) return;
    Refresh(*package, logo_);
    Refresh(*package, background_);
}

}  // namespace GameBoot
