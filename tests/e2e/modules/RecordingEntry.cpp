// A test build of "Game.Hotfix.HotfixEntry, Game.Hotfix": every operation logs one "[E2EEntry]"
// line with the build's version (so a test can tell which bytes ran) and the boot screen's stage
// text at that moment (so a test sees texts set and replaced within one frame). AfterSceneLoad
// reports the login user interface ready, as the game's login code would.

#include <string>

#include "boot/GameEntry.h"
#include "hotfix/IGameEntry.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/hotrt/Object.h"
#include "platform/hotrt/TypeRegistrar.h"

#ifndef E2E_ENTRY_VERSION
#error "E2E_ENTRY_VERSION names the build"
#endif
// How many of the first Initialize calls throw.
#ifndef E2E_INITIALIZE_FAILURES
#define E2E_INITIALIZE_FAILURES 0
#endif
// 1: RunStartupRoutine throws after its first frame; AfterSceneLoad throws (before reporting the
// login UI ready).
#ifndef E2E_STARTUP_THROWS
#define E2E_STARTUP_THROWS 0
#endif
#ifndef E2E_AFTER_SCENE_LOAD_THROWS
#define E2E_AFTER_SCENE_LOAD_THROWS 0
#endif

namespace Game::Hotfix {

namespace {

std::string StageText() {
    auto boot = Game::AOT::GameEntry::Instance();
    return boot && boot->progressText ? boot->progressText->Text() : std::string("<none>");
}

void Record(const std::string& what) {
    Engine::Log::Info("[E2EEntry] " + what + " " + E2E_ENTRY_VERSION + " stage=" + StageText());
}

// Out of line: clang 14 cannot emit an inline coroutine under the sanitizer flags.
Engine::Routine Startup() {
    Record("RunStartupRoutine");
    co_await Engine::NextFrame{};
    if (E2E_STARTUP_THROWS) throw Engine::InvalidOperationError("登录服列表拉取失败");
    Record("RunStartupRoutine done");
}

}  // namespace

class HotfixEntry final : public HotRuntime::Object, public Game::AOT::IGameEntry {
public:
    HotfixEntry() { Record("created"); }

    void Initialize() override {
        ++initializeCalls;
        Record("Initialize#" + std::to_string(initializeCalls));
        if (initializeCalls <= E2E_INITIALIZE_FAILURES)
            throw Engine::InvalidOperationError("配置表未就绪（第 " + std::to_string(initializeCalls) + " 次）");
    }

    Engine::Routine RunStartupRoutine() override { return Startup(); }

    void AfterSceneLoad() override {
        Record("AfterSceneLoad");
        if (E2E_AFTER_SCENE_LOAD_THROWS) throw Engine::InvalidOperationError("登录界面预制体缺失");
        if (auto boot = Game::AOT::GameEntry::Instance()) boot->OnLoginUiReady();
    }

private:
    int initializeCalls = 0;
};

namespace {
const HotRuntime::TypeRegistrar registrar(HotRuntime::Type::Of<HotfixEntry>("Game.Hotfix.HotfixEntry", "Game.Hotfix"));
}  // namespace

}  // namespace Game::Hotfix
