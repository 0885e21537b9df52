#pragma once
// ShaderPreload: compiles shader variants ahead of their first use, once per boot.
//
// WarmUpRoutine loads the warm-up list "Assets/GameRes/shaders/ShaderPreload.asset" (an
// Assets::ShaderPreloadAsset produced by the resource build) from the ready package, compiles
// every variant collection it names, and loads and holds the further shaders it lists by address.
// The collections compile through their installed compiler (by default Engine::ShaderCompiler on
// its offscreen OpenGL ES context, made here on first use); a failing variant is a warning, and a
// machine without a context gets one warning and the warm-up goes on.
//
//   co_await ShaderPreload::WarmUpRoutine();   // all work in its first step; never waits
//
// Only the first call after Reset does anything, whatever its outcome (a warm-up skipped because
// the package was not ready is not repeated). Every failure is a warning; shaders then compile on
// first use. Errors thrown by the package manager or the engine are not caught here.
//
// Main thread only; the warm-up blocks the frame it runs in.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/assets/AssetHandle.h"
#include "platform/engine/Routine.h"

namespace Game::AOT {

class ShaderPreload final {
public:
    ShaderPreload() = delete;

    static constexpr std::string_view PreloadAssetPath = "Assets/GameRes/shaders/ShaderPreload.asset";

    // Clears the warmed flag and drops the held shader handles (without releasing them).
    static void Reset();
    [[nodiscard]] static Engine::Routine WarmUpRoutine();

    // Handles of the shaders loaded from the list's `shaderPaths`; holding one keeps its shader
    // loaded.
    static const std::vector<std::shared_ptr<Assets::AssetHandle>>& HeldShaderHandles();
    // Whether a warm-up was attempted since the last Reset.
    static bool IsWarmed();
};

}  // namespace Game::AOT
