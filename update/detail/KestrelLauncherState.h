#pragma once
// Internal: the static state behind KestrelLauncher, and a reset for tests (the launcher itself
// has none: its state lives for the process).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Time.h"
#include "update/KestrelLauncher.h"

namespace Game::AOT::detail {

struct KestrelLauncherState {
    std::shared_ptr<Assets::ResourcePackage> package;
    bool isReady = false;
    std::string lastError;
    std::string remoteVersion;
    std::string localVersion;
    bool isHostMode = false;
    std::shared_ptr<IResourceRuntimeHooks> hooks;
    std::vector<std::string> remoteUrls;
    bool starting = false;
    // The run that set `starting`, and whether the last run ended by being abandoned.
    uint64_t runId = 0;
    bool lastRunAbandoned = false;
    Engine::Stopwatch stageWatch;
    std::shared_ptr<KestrelLauncher::PrefixRemoteService> remoteService;
};

KestrelLauncherState& LauncherState();

struct KestrelLauncherAccess {
    // Destroys the package manager and puts the launcher back to its first-use state.
    static void Reset();
    static const std::shared_ptr<KestrelLauncher::PrefixRemoteService>& RemoteService() {
        return LauncherState().remoteService;
    }
};

}  // namespace Game::AOT::detail
