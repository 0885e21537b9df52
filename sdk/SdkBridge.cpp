/*
 * Keeps the bridge's process-wide state in one BridgeState and hands requests to the adapter,
 * whose listener callbacks come back later as queued actions. Pump runs them, and an action whose
 * result changes the state calls its Mark function before its Raise function. MarkEnabled has to
 * precede the other marks of a start-up, because it puts the state back to None, the value
 * InitializeRoutine waits to see replaced.
 */
#include "sdk/SdkBridge.h"

#include <atomic>

#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "sdk/SdkActionQueue.h"
#include "sdk/SdkPumpHost.h"
#include "sdk/VestraSdkImpl.h"

namespace SDKModule {
namespace {

struct BridgeState {
    // Written on the main thread only; atomics so that a stray read elsewhere is still defined.
    std::atomic<bool> enabled{false};
    std::atomic<SdkPhase> state{SdkPhase::None};
    std::atomic<bool> protocolAgreed{false};
    SdkBridge::MessageEvent onProtocolEnd;
    SdkBridge::MessageEvent onInitEnd;
    SdkBridge::LoginEvent onLoginEnd;
    SdkBridge::PayEvent onPayEnd;
    SdkBridge::FlagEvent onUpRoleEnd;
    SdkBridge::FlagEvent onLogoutEnd;
    SdkActionQueue pending;  // created once, never replaced
};

BridgeState& Bridge() {
    // Never destroyed: SDK threads may still enqueue while the process exits.
    static BridgeState* state = new BridgeState();
    return *state;
}

}  // namespace

// Relaxed order is enough for these reads: each value stands alone, and the data of an SDK result
// travels inside the queued action, not through these atomics.
bool SdkBridge::Enabled() { return Bridge().enabled.load(std::memory_order_relaxed); }
SdkPhase SdkBridge::State() { return Bridge().state.load(std::memory_order_relaxed); }
bool SdkBridge::ProtocolAgreed() { return Bridge().protocolAgreed.load(std::memory_order_relaxed); }
// Loads the state once, so both comparisons judge the same value. It stays true after a failed
// login, which lets LoginRoutine accept another attempt.
bool SdkBridge::IsInited() {
    SdkPhase state = State();
    return state == SdkPhase::Inited || state == SdkPhase::LoggedIn;
}

SdkBridge::MessageEvent& SdkBridge::OnProtocolEnd() { return Bridge().onProtocolEnd; }
SdkBridge::MessageEvent& SdkBridge::OnInitEnd() { return Bridge().onInitEnd; }
SdkBridge::LoginEvent& SdkBridge::OnLoginEnd() { return Bridge().onLoginEnd; }
SdkBridge::PayEvent& SdkBridge::OnPayEnd() { return Bridge().onPayEnd; }
SdkBridge::FlagEvent& SdkBridge::OnUpRoleEnd() { return Bridge().onUpRoleEnd; }
SdkBridge::FlagEvent& SdkBridge::OnLogoutEnd() { return Bridge().onLogoutEnd; }

Engine::Routine SdkBridge::InitializeRoutine(float timeoutSeconds) { return VestraSdkImpl::InitializeRoutine(timeoutSeconds); }

Engine::Routine SdkBridge::LoginRoutine(float timeoutSeconds, std::function<void(SdkLoginResult)> onResult) {
    return VestraSdkImpl::LoginRoutine(timeoutSeconds, std::move(onResult));
}

void SdkBridge::Pay(const SdkPayRequest* request) { VestraSdkImpl::Pay(request); }
void SdkBridge::UpRole(SdkRoleEvent roleEvent, const SdkRoleInfo* role) { VestraSdkImpl::UpRole(roleEvent, role); }
void SdkBridge::Logout() { VestraSdkImpl::Logout(); }
void SdkBridge::Exit() { VestraSdkImpl::Exit(); }

void SdkBridge::Pump() {
    int count = 0;
    std::function<void()> action;
    while (Bridge().pending.TryPop(action)) {
        // One try block per action: a throwing subscriber ends only its own action, and the
        // results behind it are still delivered.
        try {
            action();
        } catch (const std::exception& e) {
            Engine::Log::Error("[Sdk] 回调处理异常：" + Engine::ErrorText(e));
        } catch (...) {
            Engine::Log::Error("[Sdk] 回调处理异常：" + Engine::ErrorText(std::current_exception()));
        }
        action = nullptr;  // release what the action captured before the next one runs
        ++count;
    }
    // Three actions in one call pass silently; a fourth makes count 4 and logs the warning.
    // Actions that threw are counted too.
    if (count > 3) {
        Engine::Log::Warning("[Sdk] 本次派发了 " + std::to_string(count) + " 条积压回调，泵曾长时间未运行。");
    }
}

// The BridgeState object stays in place, so event references obtained earlier remain valid, but
// their lists are empty and subscribers must add themselves again.
void SdkBridge::ResetStatic() {
    auto& s = Bridge();
    s.enabled = false;
    s.state = SdkPhase::None;
    s.protocolAgreed = false;
    // An old result left here would change the fresh state at the next Pump.
    s.pending.Clear();
    s.onProtocolEnd.Clear();
    s.onInitEnd.Clear();
    s.onLoginEnd.Clear();
    s.onPayEnd.Clear();
    s.onUpRoleEnd.Clear();
    s.onLogoutEnd.Clear();
    VestraSdkImpl::ResetNative();
    SdkPumpHost::Reset();
}

void SdkBridge::Enqueue(std::function<void()> action) {
    // Calling an empty std::function throws std::bad_function_call, so one is kept out of the
    // queue.
    if (action) Bridge().pending.Push(std::move(action));
}

// Forgets the outcome of an earlier start-up but keeps subscribers and queued actions. With an old
// Inited left in place, a second InitializeRoutine would end its wait at once.
void SdkBridge::MarkEnabled() {
    auto& s = Bridge();
    s.enabled = true;
    s.state = SdkPhase::None;
    s.protocolAgreed = false;
}

void SdkBridge::MarkInited(bool ok) { Bridge().state = ok ? SdkPhase::Inited : SdkPhase::Failed; }
// Failure gives Inited rather than Failed, whatever the state was before, so a failed login does
// not count as a failed start-up.
void SdkBridge::MarkLoggedIn(bool ok) { Bridge().state = ok ? SdkPhase::LoggedIn : SdkPhase::Inited; }
void SdkBridge::MarkProtocol(bool agreed) { Bridge().protocolAgreed = agreed; }

// Subscribers run before a Raise function returns; a handler that needs the referenced values
// later must copy them.
void SdkBridge::RaiseProtocolEnd(bool ok, const std::string& message) { Bridge().onProtocolEnd.Raise(ok, message); }
void SdkBridge::RaiseInitEnd(bool ok, const std::string& message) { Bridge().onInitEnd.Raise(ok, message); }
void SdkBridge::RaiseLoginEnd(bool ok, const std::string& uid, const std::string& token) {
    Bridge().onLoginEnd.Raise(ok, uid, token);
}
void SdkBridge::RaisePayEnd(const SdkPayResult& result) { Bridge().onPayEnd.Raise(result); }
void SdkBridge::RaiseUpRoleEnd(bool ok) { Bridge().onUpRoleEnd.Raise(ok); }
void SdkBridge::RaiseLogoutEnd(bool ok) { Bridge().onLogoutEnd.Raise(ok); }

}  // namespace SDKModule
