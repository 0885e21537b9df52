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

}  // namespace

bool VestraSdkImpl::EventProxy::Ok(JNIEnv* env, jobject state) { return BoolGetter(env, state, "isSuccess"); }
bool VestraSdkImpl::EventProxy::Cancel(JNIEnv* env, jobject state) { return BoolGetter(env, state, "isCancel"); }
std::string VestraSdkImpl::EventProxy::Msg(JNIEnv* env, jobject state) { return Text(env, state, "getMsg"); }

std::string VestraSdkImpl::EventProxy::Text(JNIEnv* env, jobject object, const char* getter) {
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

VestraSdkImpl::EventProxy::EventProxy() : InterfaceProxy(ListenerInterface) {
    Route("onProtocolEnd", [](const Java::ProxyCall& call) {
        auto state = call.Arg(0);
        bool ok = Ok(call.Env(), state.Get());
        std::string msg = Msg(call.Env(), state.Get());
        SdkBridge::Enqueue([ok, msg] {
            Engine::Log::Info(std::string("[VestraSdk] onProtocolEnd success=") + Flag(ok) + " msg=" + msg);
            SdkBridge::MarkProtocol(ok);
            SdkBridge::RaiseProtocolEnd(ok, msg);
            if (ok) Call("onInit", {});  // last: a throwing subscriber above leaves the SDK uninitialised
        });
    });
    Route("onInitFinished", [](const Java::ProxyCall& call) {
        auto state = call.Arg(0);
        bool ok = Ok(call.Env(), state.Get());
        std::string msg = Msg(call.Env(), state.Get());
        SdkBridge::Enqueue([ok, msg] {
            Engine::Log::Info(std::string("[VestraSdk] onInitFinished success=") + Flag(ok) + " msg=" + msg);
            SdkBridge::MarkInited(ok);
            SdkBridge::RaiseInitEnd(ok, msg);
        });
    });
    Route("onLoginFinished", [](const Java::ProxyCall& call) {
        auto state = call.Arg(0);
        auto user = call.Arg(1);
        bool ok = Ok(call.Env(), state.Get());
        std::string uid;
        std::string token;
        if (user && ok) {
            uid = Text(call.Env(), user.Get(), "getUid");
            token = Text(call.Env(), user.Get(), "getToken");
        }
        SdkBridge::Enqueue([ok, uid, token] {
            SdkBridge::MarkLoggedIn(ok);
            // The token is a secret and is never logged.
            Engine::Log::Info(std::string("[VestraSdk] onLoginFinished ok=") + Flag(ok) + " uid=" + uid);
            SdkBridge::RaiseLoginEnd(ok, uid, token);
        });
    });
    Route("onPayFinished", [](const Java::ProxyCall& call) {
        auto state = call.Arg(0);
        auto pay = call.Arg(1);
        bool ok = Ok(call.Env(), state.Get());
        bool cancel = Cancel(call.Env(), state.Get());
        std::string msg = Msg(call.Env(), state.Get());
        std::string productId;
        std::string extInfo;
        if (pay) {
            productId = Text(call.Env(), pay.Get(), "getProductId");
            extInfo = Text(call.Env(), pay.Get(), "getExtInfo");
        }
        SdkBridge::Enqueue([ok, cancel, msg, productId, extInfo] {
            Engine::Log::Info(std::string("[VestraSdk] onPayFinished success=") + Flag(ok) + " cancel=" + Flag(cancel) +
                              " msg=" + msg);
            SdkBridge::RaisePayEnd(SdkPayResult{ok, cancel, productId, extInfo, msg});
        });
    });
    Route("onUpRoleFinished", [](const Java::ProxyCall& call) {
        auto state = call.Arg(0);
        bool ok = Ok(call.Env(), state.Get());
        std::string msg = Msg(call.Env(), state.Get());
        SdkBridge::Enqueue([ok, msg] {
            if (ok) {
                SdkBridge::RaiseUpRoleEnd(true);
                return;
            }
            Engine::Log::Warning("[VestraSdk] onUpRoleFinished 失败：" + msg);
            SdkBridge::RaiseUpRoleEnd(false);
        });
    });
    Route("onLogoutFinished", [](const Java::ProxyCall& call) {
        auto state = call.Arg(0);
        bool ok = Ok(call.Env(), state.Get());
        std::string msg = Msg(call.Env(), state.Get());
        SdkBridge::Enqueue([ok, msg] {
            Engine::Log::Info(std::string("[VestraSdk] onLogoutFinished ok=") + Flag(ok) + " msg=" + msg);
            SdkBridge::RaiseLogoutEnd(ok);
        });
    });
    Route("onExitFinished", [](const Java::ProxyCall& call) {
        auto state = call.Arg(0);
        bool ok = Ok(call.Env(), state.Get());
        std::string msg = Msg(call.Env(), state.Get());
        SdkBridge::Enqueue([ok, msg] {
            Engine::Log::Info(std::string("[VestraSdk] onExitFinished ok=") + Flag(ok) + " msg=" + msg);
        });
    });
}

}  // namespace SDKModule
