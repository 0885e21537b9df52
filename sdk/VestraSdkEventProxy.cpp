// VestraSdkImpl::EventProxy: the SDK's listener. Callbacks run on SDK threads: they only read the
// Java result objects there (catching every failure) and queue one action that owns copies of the
// values. Logging, state changes and events happen in that action, on the main thread, in Pump.
#include <string>

#include "platform/engine/Log.h"
#include "platform/java/JavaString.h"
#include "platform/java/LocalRef.h"
#include "sdk/SdkBridge.h"
#include "sdk/VestraSdkImpl.h"

namespace SDKModule {
namespace {

const char* Flag(bool value) { return value ? "True" : "False"; }

// Calls a no-argument boolean getter; false when absent or when anything fails.
bool BoolGetter(JNIEnv* env, jobject object, const char* name) {
    if (object == nullptr) return false;
    Java::LocalRef<jclass> cls(env, env->GetObjectClass(object));
    jmethodID id = env->GetMethodID(cls.Get(), name, "()Z");
    if (id == nullptr) {
        env->ExceptionClear();
        return false;
    }
    jboolean value = env->CallBooleanMethod(object, id);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return false;
    }
    return value == JNI_TRUE;
}

// Calls a no-argument String getter; "" when absent or when anything fails.
std::string TextGetter(JNIEnv* env, jobject object, const char* getter) {
    if (object == nullptr) return {};
    try {
        Java::LocalRef<jclass> cls(env, env->GetObjectClass(object));
        jmethodID id = env->GetMethodID(cls.Get(), getter, "()Ljava/lang/String;");
        if (id == nullptr) {
            env->ExceptionClear();
            return {};
        }
        Java::LocalRef<jstring> value(env, static_cast<jstring>(env->CallObjectMethod(object, id)));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            return {};
        }
        return Java::JavaString::ToUtf8(env, value.Get());
    } catch (...) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        return {};
    }
}

// The SDK's state object: success, cancel and message.
bool Ok(JNIEnv* env, jobject state) { return BoolGetter(env, state, "isSuccess"); }
bool Cancel(JNIEnv* env, jobject state) { return BoolGetter(env, state, "isCancel"); }
std::string Msg(JNIEnv* env, jobject state) { return TextGetter(env, state, "getMsg"); }

// What the state object a callback gets first says: success and message.
struct Outcome {
    bool ok;
    std::string msg;
};

Outcome ReadOutcome(const Java::ProxyCall& call) {
    auto state = call.Arg(0);
    return {Ok(call.Env(), state.Get()), Msg(call.Env(), state.Get())};
}

}  // namespace

// One function per listener callback. Each runs on an SDK thread: it reads the Java objects there
// and queues the action that logs, changes state and raises the event on the main thread.

void VestraSdkImpl::EventProxy::OnProtocolEnd(const Java::ProxyCall& call) {
    SdkBridge::Enqueue([outcome = ReadOutcome(call)] {
        const auto& [ok, msg] = outcome;
        Engine::Log::Info(std::string("[VestraSdk] onProtocolEnd success=") + Flag(ok) + " msg=" + msg);
        SdkBridge::MarkProtocol(ok);
        SdkBridge::RaiseProtocolEnd(ok, msg);
        // Last: a throwing subscriber above leaves the SDK uninitialised.
        if (ok) Call("onInit", {});
    });
}

void VestraSdkImpl::EventProxy::OnInitFinished(const Java::ProxyCall& call) {
    SdkBridge::Enqueue([outcome = ReadOutcome(call)] {
        const auto& [ok, msg] = outcome;
        Engine::Log::Info(std::string("[VestraSdk] onInitFinished success=") + Flag(ok) + " msg=" + msg);
        SdkBridge::MarkInited(ok);
        SdkBridge::RaiseInitEnd(ok, msg);
    });
}

void VestraSdkImpl::EventProxy::OnLoginFinished(const Java::ProxyCall& call) {
    auto state = call.Arg(0);
    auto user = call.Arg(1);
    bool ok = Ok(call.Env(), state.Get());
    std::string uid;
    std::string token;
    if (user && ok) {
        uid = TextGetter(call.Env(), user.Get(), "getUid");
        token = TextGetter(call.Env(), user.Get(), "getToken");
    }
    SdkBridge::Enqueue([ok, uid, token] {
        SdkBridge::MarkLoggedIn(ok);
        // The token is a secret and is never logged.
        Engine::Log::Info(std::string("[VestraSdk] onLoginFinished ok=") + Flag(ok) + " uid=" + uid);
        SdkBridge::RaiseLoginEnd(ok, uid, token);
    });
}

void VestraSdkImpl::EventProxy::OnPayFinished(const Java::ProxyCall& call) {
    auto state = call.Arg(0);
    auto pay = call.Arg(1);
    Outcome outcome = ReadOutcome(call);
    bool cancel = Cancel(call.Env(), state.Get());
    std::string productId;
    std::string extInfo;
    if (pay) {
        productId = TextGetter(call.Env(), pay.Get(), "getProductId");
        extInfo = TextGetter(call.Env(), pay.Get(), "getExtInfo");
    }
    SdkBridge::Enqueue([outcome = std::move(outcome), cancel, productId, extInfo] {
        const auto& [ok, msg] = outcome;
        Engine::Log::Info(std::string("[VestraSdk] onPayFinished success=") + Flag(ok) + " cancel=" + Flag(cancel) +
                          " msg=" + msg);
        SdkBridge::RaisePayEnd(SdkPayResult{ok, cancel, productId, extInfo, msg});
    });
}

void VestraSdkImpl::EventProxy::OnUpRoleFinished(const Java::ProxyCall& call) {
    SdkBridge::Enqueue([outcome = ReadOutcome(call)] {
        const auto& [ok, msg] = outcome;
        if (ok) {
            SdkBridge::RaiseUpRoleEnd(true);
            return;
        }
        Engine::Log::Warning("[VestraSdk] onUpRoleFinished 失败：" + msg);
        SdkBridge::RaiseUpRoleEnd(false);
    });
}

void VestraSdkImpl::EventProxy::OnLogoutFinished(const Java::ProxyCall& call) {
    SdkBridge::Enqueue([outcome = ReadOutcome(call)] {
        const auto& [ok, msg] = outcome;
        Engine::Log::Info(std::string("[VestraSdk] onLogoutFinished ok=") + Flag(ok) + " msg=" + msg);
        SdkBridge::RaiseLogoutEnd(ok);
    });
}

void VestraSdkImpl::EventProxy::OnExitFinished(const Java::ProxyCall& call) {
    SdkBridge::Enqueue([outcome = ReadOutcome(call)] {
        const auto& [ok, msg] = outcome;
        Engine::Log::Info(std::string("[VestraSdk] onExitFinished ok=") + Flag(ok) + " msg=" + msg);
    });
}

VestraSdkImpl::EventProxy::EventProxy() : InterfaceProxy(ListenerInterface) {
    Route("onProtocolEnd", OnProtocolEnd);
    Route("onInitFinished", OnInitFinished);
    Route("onLoginFinished", OnLoginFinished);
    Route("onPayFinished", OnPayFinished);
    Route("onUpRoleFinished", OnUpRoleFinished);
    Route("onLogoutFinished", OnLogoutFinished);
    Route("onExitFinished", OnExitFinished);
}

}  // namespace SDKModule
