#include "update/ResourceSystemBootstrapper.h"

#include <cstdint>

#include "platform/engine/Errors.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "update/KestrelLauncher.h"
#include "update/ResourceUpdateFlow.h"

namespace Game::AOT {

namespace {

struct BootstrapperState {
    Engine::Handle<ResourceSystemBootstrapper> host;
    bool settled = false;
    bool failed = false;
    std::string error;
    Engine::Event<> onSettled;
    // Bumped by ResetStatics: a forgotten host still runs, but its outcome belongs to a start-up
    // nobody waits for any more and must not settle the current one.
    uint64_t generation = 0;
};

BootstrapperState& S() {
    static BootstrapperState state;
    return state;
}

}  // namespace

void ResourceSystemBootstrapper::EnsureStarted() {
    if (S().host) return;
    auto object = Engine::GameObject::Create(HostObjectName);
    object->DontDestroyOnLoad();
    S().host = Engine::Handle<ResourceSystemBootstrapper>(object->AddComponent<ResourceSystemBootstrapper>());
}

void ResourceSystemBootstrapper::Start() { StartRoutine(StartupRoutine()); }

Engine::Routine ResourceSystemBootstrapper::StartupRoutine() {
    const uint64_t generation = S().generation;
    ResourceUpdateFlow::Reset();
    // The stages end normally whatever their outcome; an error escaping one would otherwise end
    // this routine without settling and leave the boot waiting for ever.
    try {
        co_await KestrelLauncher::InitializeRoutine();
    } catch (const std::exception& e) {
        Engine::Log::Error("[ResourceSystem] 启动流程异常: " + Engine::ErrorText(e));
    }
    if (KestrelLauncher::IsReady()) {
        try {
            co_await ResourceUpdateFlow::RunRoutine();
        } catch (const std::exception& e) {
            Engine::Log::Error("[ResourceSystem] 启动流程异常: " + Engine::ErrorText(e));
        }
    }
    if (generation != S().generation) co_return;

    const bool failed = !KestrelLauncher::IsReady();
    S().failed = failed;
    S().error = failed ? KestrelLauncher::LastError() : std::string();
    S().settled = true;
    if (failed)
        Engine::Log::Error(
            "[ResourceSystem] 资源系统启动失败：资源加载将回落到 BuiltinStore.Load / EditorStore。编辑器下靠 EditorStore 兜底还能跑，真机上这是致命错误。err=" +
            S().error);
    else
        Engine::Log::Info("[ResourceSystem] ready. " + ResourceUpdateFlow::LastSummary());
    NotifySettled();
}

void ResourceSystemBootstrapper::NotifySettled() {
    if (S().onSettled.Count() == 0) return;
    try {
        S().onSettled.Raise();
    } catch (const std::exception& e) {
        Engine::Log::Error("[ResourceSystem] OnSettled 回调失败: " + Engine::ErrorText(e));
    } catch (...) {
        Engine::Log::Error("[ResourceSystem] OnSettled 回调失败: unknown error");
    }
}

Engine::Routine ResourceSystemBootstrapper::WaitUntilSettled() {
    EnsureStarted();
    // Checked at the end of each frame: the host settles in the frame's routine step, so the
    // wait ends in the very frame the start-up settles.
    while (!S().settled) {
        co_await Engine::EndOfFrame{};
        // A host destroyed by other code would never settle; start a fresh one instead of
        // waiting for ever.
        if (!S().settled) EnsureStarted();
    }
}

void ResourceSystemBootstrapper::ResetStatics() {
    auto& s = S();
    s.host.Reset();
    s.settled = false;
    s.failed = false;
    s.error.clear();
    ++s.generation;
}

void ResourceSystemBootstrapper::Restart() {
    if (auto* host = S().host.Get()) Engine::GameObject::Destroy(host->gameObject());
    ResetStatics();
}

bool ResourceSystemBootstrapper::IsReady() { return S().settled && !S().failed; }
bool ResourceSystemBootstrapper::IsFailed() { return S().settled && S().failed; }
bool ResourceSystemBootstrapper::IsSettled() { return S().settled; }
const std::string& ResourceSystemBootstrapper::Error() { return S().error; }
Engine::Event<>& ResourceSystemBootstrapper::OnSettled() { return S().onSettled; }

}  // namespace Game::AOT
