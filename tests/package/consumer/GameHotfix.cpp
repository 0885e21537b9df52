// The consumer's hot-update module, built against the installed headers and linked with nothing
// of ours: its calls into the engine bind to the host program's exported symbols when it loads.

#include <string>

#include "hotfix/IGameEntry.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/hotrt/Object.h"
#include "platform/hotrt/TypeRegistrar.h"

namespace Game::Hotfix {

class HotfixEntry final : public HotRuntime::Object, public Game::AOT::IGameEntry {
public:
    void Initialize() override {
        // The app's version lives in the host: this call proves the module reached it.
        Engine::Log::Info("[Consumer.Hotfix] Initialize in app " + Engine::Application::Version());
        initialised_ = true;
    }
    Engine::Routine RunStartupRoutine() override { co_return; }
    void AfterSceneLoad() override {}

private:
    bool initialised_ = false;
};

namespace {
const HotRuntime::TypeRegistrar registrar(HotRuntime::Type::Of<HotfixEntry>("Game.Hotfix.HotfixEntry", "Game.Hotfix"));
}  // namespace

}  // namespace Game::Hotfix
