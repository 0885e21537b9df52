#pragma once
// Game.Hotfix.HotfixEntry: the sample hot-update module's entry object. Each of its three
// operations logs one line (with the module's version, so a test can tell which bytes ran).

#include <string>

#include "hotfix/IGameEntry.h"
#include "platform/hotrt/Object.h"

namespace Game::Hotfix {

class HotfixEntry final : public HotRuntime::Object, public Game::AOT::IGameEntry {
public:
    // The version text this build of the module was made with.
    static const std::string Version;

    void Initialize() override;
    [[nodiscard]] Engine::Routine RunStartupRoutine() override;
    void AfterSceneLoad() override;
};

}  // namespace Game::Hotfix
