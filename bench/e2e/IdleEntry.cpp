// The benchmark's "Game.Hotfix.HotfixEntry, Game.Hotfix": every operation does nothing, so the
// boot is measured without hot-update work of its own.
#include "hotfix/IGameEntry.h"
#include "platform/hotrt/Object.h"
#include "platform/hotrt/TypeRegistrar.h"

namespace Game::Hotfix {

class HotfixEntry final : public HotRuntime::Object, public Game::AOT::IGameEntry {
public:
    void Initialize() override {}
    Engine::Routine RunStartupRoutine() override { return Engine::Routine::Completed(); }
    void AfterSceneLoad() override {}
};

namespace {
const HotRuntime::TypeRegistrar registrar(HotRuntime::Type::Of<HotfixEntry>("Game.Hotfix.HotfixEntry", "Game.Hotfix"));
}  // namespace

}  // namespace Game::Hotfix
