#include "update/ShaderPreload.h"

#include <string>

#include "platform/assets/ResourcePackage.h"
#include "platform/assets/Shader.h"
#include "platform/assets/ShaderPreloadAsset.h"
#include "platform/engine/Log.h"
#include "update/KestrelLauncher.h"

namespace Game::AOT {

namespace {

struct PreloadState {
    bool warmed = false;
    std::vector<std::shared_ptr<Assets::AssetHandle>> heldShaderHandles;
    // The list's own handle after a successful warm-up, held so that the list and everything it
    // references stay loaded.
    std::shared_ptr<Assets::AssetHandle> listHandle;
};

PreloadState& ShaderPreloadState() {
    static PreloadState state;
    return state;
}

}  // namespace

void ShaderPreload::Reset() {
    ShaderPreloadState().warmed = false;
    ShaderPreloadState().heldShaderHandles.clear();
    ShaderPreloadState().listHandle.reset();
}

const std::vector<std::shared_ptr<Assets::AssetHandle>>& ShaderPreload::HeldShaderHandles() {
    return ShaderPreloadState().heldShaderHandles;
}

bool ShaderPreload::IsWarmed() { return ShaderPreloadState().warmed; }

Engine::Routine ShaderPreload::WarmUpRoutine() {
    if (ShaderPreloadState().warmed) co_return;
    ShaderPreloadState().warmed = true;  // from here on every outcome counts as the one attempt

    const auto package = KestrelLauncher::Package();
    if (!KestrelLauncher::IsReady() || !package) {
        Engine::Log::Warning("[ShaderPreload] 资源系统未就绪，跳过 shader 预加载。");
        co_return;
    }

    auto listHandle = package->LoadAssetSync<Assets::ShaderPreloadAsset>(PreloadAssetPath);
    if (!listHandle || !listHandle->IsValid()) {
        Engine::Log::Warning(
            "[ShaderPreload] 资源包里没有 Assets/GameRes/shaders/ShaderPreload.asset（旧包或尚未构建）。跳过预加载，shader 将按需编译。");
        co_return;
    }
    const auto list = listHandle->GetAssetObject<Assets::ShaderPreloadAsset>();
    if (!list) {
        Engine::Log::Warning("[ShaderPreload] Assets/GameRes/shaders/ShaderPreload.asset 加载到的不是 ShaderPreloadAsset，跳过。");
        listHandle->Release();
        co_return;
    }

    list->WarmUp();

    int loaded = 0;
    for (const auto& path : list->ShaderPaths()) {
        if (path.empty()) continue;
        auto handle = package->LoadAssetSync<Assets::Shader>(path);
        if (!handle || !handle->IsValid()) continue;
        // A load as a shader can give an asset of another kind (the file says what it is): that
        // is no shader to hold.
        if (handle->GetAssetObject<Assets::Shader>()) {
            ShaderPreloadState().heldShaderHandles.push_back(std::move(handle));
            ++loaded;
        } else {
            handle->Release();
        }
    }
    ShaderPreloadState().listHandle = std::move(listHandle);
    Engine::Log::Info("[ShaderPreload] 预加载完成。svc=" + std::to_string(list->VariantCollections().size()) +
                      " shader=" + std::to_string(list->Shaders().size()) + " loaded=" + std::to_string(loaded) +
                      " material=" + std::to_string(list->Materials().size()));
}

}  // namespace Game::AOT
