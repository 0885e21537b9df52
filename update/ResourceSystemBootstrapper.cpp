#include "update/ResourceSystemBootstrapper.h"

#include <cstdint>

#include "platform/engine/Errors.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "update/KestrelLauncher.h"
#include "update/ResourceUpdateFlow.h"

namespace Game::AOT {

namespace {

struct BootstrapperStateData {
    Engine::Handle<ResourceSystemBootstrapper> host;
    bool settled = false;
    bool failed = false;
    std::string error;
    Engine::Event<> onSettled;
    // Bumped by ResetStatics: a forgotten host still runs, but its outcome belongs to a start-up
    // nobody waits for any more and must not settle the current one.
    uint64_t generation = 0;
};

BootstrapperStateData& BootstrapperState() {
    static BootstrapperStateData state;
    return state;
}

}  // namespace

void ResourceSystemBootstrapper::EnsureStarted() {
    if (BootstrapperState().host) return;
    auto object = Engine::GameObject::Create(HostObjectName);
    object->DontDestroyOnLoad();
    auto* host = &object->AddComponent<ResourceSystemBootstrapper>();
    BootstrapperState().host = Engine::Handle<ResourceSystemBootstrapper>(host);
    host->StartStartup();
}

void ResourceSystemBootstrapper::Start() { StartStartup(); }

void ResourceSystemBootstrapper::StartStartup() {
    if (started_) return;
    started_ = true;
    // On this host, so the start-up ends with it (Restart destroys the host).
    StartRoutine(StartupRoutine());
}

Engine::Routine ResourceSystemBootstrapper::StartupRoutine() {
    const uint64_t generation = BootstrapperState().generation;
    ResourceUpdateFlow::Reset();
    // The stages end normally whatever their outcome; an error escaping one, of any type (they
    // run game code: the resource hooks), would otherwise end this routine without settling and
    // leave the boot waiting for ever.
    try {
        co_await KestrelLauncher::InitializeRoutine();
    } catch (...) {
        Engine::Log::Error("[ResourceSystem] 启动流程异常: " + Engine::ErrorText(std::current_exception()));
    }
    if (KestrelLauncher::IsReady()) {
        try {
            co_await ResourceUpdateFlow::RunRoutine();
        } catch (...) {
            Engine::Log::Error("[ResourceSystem] 启动流程异常: " + Engine::ErrorText(std::current_exception()));
        }
    }
    if (generation != BootstrapperState().generation) co_return;

    const bool failed = !KestrelLauncher::IsReady();
    BootstrapperState().failed = failed;
    BootstrapperState().error = failed ? KestrelLauncher::LastError() : std::string();
    BootstrapperState().settled = true;
    if (failed)
        Engine::Log::Error(
            "[ResourceSystem] 资源系统启动失败：资源加载将回落到 BuiltinStore.Load / EditorStore。编辑器下靠 EditorStore 兜底还能跑，真机上这是致命错误。err=" +
            BootstrapperState().error);
    else
        Engine::Log::Info("[ResourceSystem] ready. " + ResourceUpdateFlow::LastSummary());
    NotifySettled();
}

void ResourceSystemBootstrapper::NotifySettled() {
    if (BootstrapperState().onSettled.Count() == 0) return;
    try {
        BootstrapperState().onSettled.Raise();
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
    while (!BootstrapperState().settled) {
        co_await Engine::EndOfFrame{};
        // A host destroyed by other code would never settle; start a fresh one instead of
        // waiting for ever.
        if (!BootstrapperState().settled) EnsureStarted();
    }
}

void ResourceSystemBootstrapper::ResetStatics() {
    auto& state = BootstrapperState();
    state.host.Reset();
    state.settled = false;
    state.failed = false;
    state.error.clear();
    ++state.generation;
}

void ResourceSystemBootstrapper::Restart() {
    if (auto* host = BootstrapperState().host.Get()) Engine::GameObject::Destroy(host->gameObject());
    ResetStatics();
}

bool ResourceSystemBootstrapper::IsReady() { return BootstrapperState().settled && !BootstrapperState().failed; }
bool ResourceSystemBootstrapper::IsFailed() { return BootstrapperState().settled && BootstrapperState().failed; }
bool ResourceSystemBootstrapper::IsSettled() { return BootstrapperState().settled; }
const std::string& ResourceSystemBootstrapper::Error() { return BootstrapperState().error; }
Engine::Event<>& ResourceSystemBootstrapper::OnSettled() { return BootstrapperState().onSettled; }

}  // namespace Game::AOT
