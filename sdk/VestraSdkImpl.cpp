/*
 * Drives the publisher SDK's Java object: it fetches the instance, installs the listener and sends
 * requests as void calls, whose results arrive later through EventProxy and the bridge's queue.
 * InitializeRoutine comes first, because EnsureApi fills the reference that Call needs, and the
 * listener is offered before the first request so that the answer has somewhere to go. The
 * start-up and login routines check once per frame for changes made by queued actions, so they
 * make progress only while Pump is being run.
 */
#include "sdk/VestraSdkImpl.h"

#include <charconv>
#include <memory>

#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/java/Env.h"
#include "platform/java/InstanceMethod.h"
#include "platform/java/JavaClass.h"
#include "platform/java/JavaString.h"
#include "platform/java/MethodCall.h"
#include "sdk/SdkBridge.h"
#include "sdk/SdkPumpHost.h"

namespace SDKModule {
namespace {

// What the adapter keeps between calls. An empty api means the SDK is unavailable, and Call then
// does nothing.
struct NativeState {
    Java::GlobalRef api;
    std::shared_ptr<VestraSdkImpl::EventProxy> proxy;  // holding it keeps the listener alive
    // Says that the listener was offered, not that the SDK accepted it.
    bool callbackInstalled = false;
};

NativeState& Native() {
    static NativeState* state = new NativeState();  // main thread only; never destroyed
    return *state;
}

// Gives the fewest digits that read back as the same float: 30 becomes "30", where std::to_string
// would write "30.000000". That longer form is only the fallback if the buffer is too small.
std::string ShortestFloat(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

// JNI signatures separate packages with slashes: "a.b.C" becomes "a/b/C". The caller adds the
// leading L and the closing semicolon.
std::string Slashed(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c == '.') c = '/';
    }
    return out;
}

// The login routine's collected outcome. Shared with the handler it subscribes, so a handler
// that runs after the routine's frame was destroyed still writes to live memory.
struct LoginWait {
    // Kept apart from result, whose default also reads as a failure; only this flag tells an SDK
    // answer from a timeout.
    bool done = false;
    SdkLoginResult result;
};

// Unsubscribes when the routine's frame goes, also when it is destroyed while waiting.
struct LoginSubscription {
    // 0 means nothing to remove, as Add never gives that id to a real handler.
    SdkSubscription id = 0;
    ~LoginSubscription() {
        if (id != 0) SdkBridge::OnLoginEnd().Remove(id);
    }
};

}  // namespace

// Clearing the flag together with the proxy makes the next start-up build and offer a new
// listener, and the empty api makes EnsureApi ask for the instance again.
void VestraSdkImpl::ResetNative() {
    auto& n = Native();
    n.api.Reset();
    n.proxy.reset();
    n.callbackInstalled = false;
}

// Keeps the first instance it obtains. A failure stores nothing, so a later call tries again.
bool VestraSdkImpl::EnsureApi() {
    auto& n = Native();
    if (n.api) return true;
    try {
        auto cls = Java::JavaClass::Open(ApiClass);
        auto instance = cls.CallStaticObjectMethod("getInstance", "()L" + Slashed(ApiClass) + ";");
        // A JNI local reference ends with the native call or thread that made it; the global one
        // lasts across frames until ResetNative.
        n.api = Java::GlobalRef::FromLocal(Java::Env::Current(), instance.Get());
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("[VestraSdk] 取 VTSdkApi.getInstance() 异常（aar 没进包？）：") + Engine::ErrorText(e));
        n.api.Reset();
    }
    // Covers a null instance as well as an exception; after an exception both error lines are
    // logged.
    if (n.api) return true;
    Engine::Log::Error("[VestraSdk] VTSdkApi.getInstance() 返回 null，SDK 不可用。");
    return false;
}

void VestraSdkImpl::InstallEventListener() {
    auto& n = Native();
    if (n.callbackInstalled) return;
    n.proxy = std::make_shared<EventProxy>();
    jobject listener = nullptr;
    try {
        listener = n.proxy->JavaObject().Get();
    } catch (const std::exception& e) {
        // Without a Java object there is nothing to hand over; report it as the failed call.
        Engine::Log::Error("[VestraSdk] 调 setEventListener 异常：" + Engine::ErrorText(e));
    }
    if (listener != nullptr) Call("setEventListener", {Java::ObjectArg{listener}});
    n.callbackInstalled = true;  // also after a failure: offered once until ResetNative
}

// Without an api the request is dropped silently and no event follows from it. A std::exception
// ends as a log line, so callers continue as if the call had been made and learn the outcome only
// from events.
void VestraSdkImpl::Call(std::string_view method, std::span<const Java::JavaValue> args) {
    auto& n = Native();
    if (!n.api) return;
    try {
        Java::MethodCall::CallVoid(n.api.Get(), method, args);
    } catch (const std::exception& e) {
        Engine::Log::Error("[VestraSdk] 调 " + std::string(method) + " 异常：" + Engine::ErrorText(e));
    }
}

// Calls a one-argument Java method that returns an object, with the signature selecting the
// overload. Only text, a 32-bit integer or a non-null object is accepted; anything else is logged
// and the target stays untouched.
void VestraSdkImpl::CallSelfSetter(jobject target, std::string_view method, std::string_view signature,
                                   const Java::JavaValue& value) {
    std::string name(method);
    std::string sig(signature);
    bool isText = std::holds_alternative<std::string>(value);
    bool isInt = std::holds_alternative<int32_t>(value);
    bool isObject = std::holds_alternative<Java::ObjectArg>(value) && std::get<Java::ObjectArg>(value).ref != nullptr;
    // An ObjectArg holding a null reference counts as null here, just like an empty variant.
    if (std::holds_alternative<std::monostate>(value) ||
        (std::holds_alternative<Java::ObjectArg>(value) && !isObject)) {
        Engine::Log::Error("[VestraSdk] " + name + " 的参数类型不支持：null");
        return;
    }
    if (!isText && !isInt && !isObject) {
        Engine::Log::Error("[VestraSdk] " + name + " 的参数类型不支持：" + Java::TypeName(value));
        return;
    }
    // Stays null until the target has been checked, which tells the catch block whether there is
    // an environment to clear.
    JNIEnv* env = nullptr;
    Java::LocalRef<jstring> text;  // released when this call ends, whatever happened
    try {
        if (target == nullptr) throw Engine::ArgumentNullError("target");
        env = Java::Env::Current();
        // A union: the member filled must fit the parameter type in the signature, l for a
        // reference and i for an int.
        jvalue arg{};
        if (isText) {
            // Through UTF-16, not NewStringUTF: JNI's modified UTF-8 would mangle characters
            // outside the BMP (emoji in role names) and is undefined for invalid bytes.
            text = Java::JavaString::FromUtf8(env, std::get<std::string>(value));
            arg.l = text.Get();
        } else if (isInt) {
            arg.i = std::get<int32_t>(value);
        } else {
            arg.l = std::get<Java::ObjectArg>(value).ref;
        }
        Java::LocalRef<jclass> cls(env, env->GetObjectClass(target));
        // A name JNI cannot read names no method either: Find answers null for it.
        jmethodID id = Java::InstanceMethod::Find(env, cls.Get(), name, sig);
        if (id == nullptr) {
            // A failed lookup can leave a Java exception pending, and most JNI functions must not
            // be called in that condition.
            env->ExceptionClear();
            Engine::Log::Error("[VestraSdk] 找不到 Java 方法 " + name + sig + "（aar 版本与代码不匹配？）");
            return;
        }
        jobject self = env->CallObjectMethodA(target, id, &arg);
        // The returned object is a new local reference. Deleting it at once keeps a long run of
        // setters from filling the local reference table, and JNI allows this deletion even with
        // an exception pending.
        if (self != nullptr) env->DeleteLocalRef(self);
        Java::Env::Check(env);
    } catch (const std::exception& e) {
        if (env != nullptr) Java::Env::Clear(env);
        Engine::Log::Error("[VestraSdk] 调 " + name + sig + " 异常：" + Engine::ErrorText(e));
    }
}

// A Java enum constant is a static field of its own class's type, so for "a.b.C" the field
// signature is "La/b/C;". Exceptions are not caught here, unlike in Call.
Java::LocalRef<jobject> VestraSdkImpl::JavaEnum(std::string_view enumClass, std::string_view name) {
    auto cls = Java::JavaClass::Open(enumClass);
    return cls.GetStaticObjectField(name, "L" + Slashed(enumClass) + ";");
}

// These spellings are for the Java side and differ from SdkRoleEventName: LevelUp is "levelUp"
// here. Unknown and values without a name both give "unknown".
std::string VestraSdkImpl::JavaEventName(SdkRoleEvent e) {
    switch (e) {
        case SdkRoleEvent::Online: return "online";
        case SdkRoleEvent::Create: return "create";
        case SdkRoleEvent::LevelUp: return "levelUp";
        case SdkRoleEvent::Offline: return "offline";
        case SdkRoleEvent::Other: return "other";
        default: return "unknown";
    }
}

// Waits for the initialisation result, not the protocol result: an accepted protocol only makes
// its action call onInit, and a refused one leaves the state at None until the time limit.
Engine::Routine VestraSdkImpl::InitializeRoutine(float timeoutSeconds) {
    SdkBridge::MarkEnabled();
    // Must exist before showProtocol, since the answer is only queued and needs a pump to run it.
    SdkPumpHost::Ensure();
    if (!EnsureApi()) {
        // Moves the state off None without raising OnInitEnd; this path shows only in State.
        SdkBridge::MarkInited(false);
        co_return;
    }
    InstallEventListener();
    Call("showProtocol", {});
    // Real time, not the scaled game clock: a paused game must not stop the limit.
    const double deadline = Engine::Time::RealtimeSinceStartup() + timeoutSeconds;
    // With a timeout of 0 or less the loop never suspends, and the routine ends in the same step.
    while (SdkBridge::State() == SdkPhase::None && Engine::Time::RealtimeSinceStartup() < deadline) {
        co_await Engine::NextFrame{};
    }
    // The state stays None after a timeout, and a late answer is still handled when Pump runs its
    // action.
    if (SdkBridge::State() == SdkPhase::None) {
        Engine::Log::Warning("[VestraSdk] 协议/初始化超时（" + ShortestFloat(timeoutSeconds) + "s），不阻塞启动继续走。");
    }
}

Engine::Routine VestraSdkImpl::LoginRoutine(float timeoutSeconds, std::function<void(SdkLoginResult)> onResult) {
    // Refused before anything is subscribed or asked of the SDK; onResult runs at once with the
    // current phase in its message.
    if (!SdkBridge::Enabled() || !SdkBridge::IsInited()) {
        if (onResult) onResult(SdkLoginResult::Fail("SDK 未初始化（state=" + SdkPhaseName(SdkBridge::State()) + "）"));
        co_return;
    }
    auto wait = std::make_shared<LoginWait>();
    LoginSubscription subscription;
    // Subscribed before onLogin is called, so the result cannot be raised before there is a
    // handler for it.
    subscription.id = SdkBridge::OnLoginEnd().Add([wait](bool ok, const std::string& uid, const std::string& token) {
        wait->result = ok ? SdkLoginResult{true, uid, token, std::string("ok")} : SdkLoginResult::Fail("SDK 登录失败");
        wait->done = true;
    });
    try {
        Call("onLogin", {});
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("[VestraSdk] 拉起登录异常: ") + Engine::ErrorText(e));
        wait->result = SdkLoginResult::Fail(std::string(e.what()));
        wait->done = true;
    }
    const double deadline = Engine::Time::RealtimeSinceStartup() + timeoutSeconds;
    while (!wait->done && Engine::Time::RealtimeSinceStartup() < deadline) co_await Engine::NextFrame{};
    // Unsubscribed before onResult runs, so a login started from that callback cannot write into
    // this wait. Zeroing the id then spares the destructor a second removal.
    SdkBridge::OnLoginEnd().Remove(subscription.id);
    subscription.id = 0;
    // An answer wins over the clock: if done was set in the frame that passed the deadline, the
    // real result is reported. After a timeout, a late success still changes the bridge's state.
    SdkLoginResult result = wait->done ? wait->result : SdkLoginResult::Fail("SDK 登录超时");
    if (onResult) onResult(std::move(result));
}

// Before start-up the refusal is raised inside this call; otherwise the outcome comes later
// through the listener's logout callback.
void VestraSdkImpl::Logout() {
    if (SdkBridge::Enabled()) {
        Call("onLogout", {});
    } else {
        SdkBridge::RaiseLogoutEnd(false);
    }
}

void VestraSdkImpl::Exit() {
    if (SdkBridge::Enabled()) {
        Call("onExit", {});  // ending the app after the SDK's exit flow is the SDK's business
    } else {
        // No SDK exit flow can run before start-up, so the app is ended directly.
        Engine::Application::Quit();
    }
}

}  // namespace SDKModule
