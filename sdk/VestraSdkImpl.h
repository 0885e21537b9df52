#pragma once
// The adapter between SdkBridge and the publisher SDK's Java side: it obtains the SDK's API
// object, installs the SDK listener (EventProxy), runs the start-up and login routines with their
// time limits, forwards logout and exit, and turns payments and role reports into the SDK's
// beans. Subsystem-internal: game code goes through SdkBridge. Main thread only, except the
// listener's callbacks, which run on SDK threads and only queue actions.
//
// Every failure of a Java call is logged here and goes no further: the start-up never stops for
// SDK reasons.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/Routine.h"
#include "platform/java/GlobalRef.h"
#include "platform/java/InterfaceProxy.h"
#include "platform/java/JavaValue.h"
#include "platform/java/LocalRef.h"
#include "sdk/SdkLoginResult.h"
#include "sdk/SdkPayRequest.h"
#include "sdk/SdkRoleEvent.h"
#include "sdk/SdkRoleInfo.h"

namespace SDKModule {

class VestraSdkImpl final {
public:
    static constexpr const char* ApiClass = "com.vtsdk.android.core.VTSdkApi";
    static constexpr const char* ListenerInterface = "com.vtsdk.android.event.VTEventListener";
    static constexpr const char* RoleClass = "com.vtsdk.android.bean.VTSdkRole";
    static constexpr const char* RoleEventClass = "com.vtsdk.android.bean.VTSdkRole$Event";
    static constexpr const char* RoleGenderClass = "com.vtsdk.android.bean.VTSdkRole$Gender";
    static constexpr const char* PayClass = "com.vtsdk.android.bean.VTSdkPay";
    static constexpr const char* PayString = "(Ljava/lang/String;)Lcom/vtsdk/android/bean/VTSdkPay;";
    static constexpr const char* PayInt = "(I)Lcom/vtsdk/android/bean/VTSdkPay;";
    static constexpr const char* RoleString = "(Ljava/lang/String;)Lcom/vtsdk/android/bean/VTSdkRole;";
    static constexpr const char* RoleEventEnum =
        "(Lcom/vtsdk/android/bean/VTSdkRole$Event;)Lcom/vtsdk/android/bean/VTSdkRole;";
    static constexpr const char* RoleGenderEnum =
        "(Lcom/vtsdk/android/bean/VTSdkRole$Gender;)Lcom/vtsdk/android/bean/VTSdkRole;";

    // The SDK's listener: a Java interface proxy whose callbacks read their values on the SDK
    // thread and queue one action each (SdkBridge::Enqueue); only that action, run by Pump on the
    // main thread, logs, changes bridge state and raises events. Its callbacks are onProtocolEnd,
    // onInitFinished, onLoginFinished, onPayFinished, onUpRoleFinished, onLogoutFinished and
    // onExitFinished, with the Java objects the SDK passes.
    class EventProxy final : public Java::InterfaceProxy {
    public:
        EventProxy();

    private:
        // One per callback, routed under the callback's name; SDK thread.
        static void OnProtocolEnd(const Java::ProxyCall& call);
        static void OnInitFinished(const Java::ProxyCall& call);
        static void OnLoginFinished(const Java::ProxyCall& call);
        static void OnPayFinished(const Java::ProxyCall& call);
        static void OnUpRoleFinished(const Java::ProxyCall& call);
        static void OnLogoutFinished(const Java::ProxyCall& call);
        static void OnExitFinished(const Java::ProxyCall& call);
    };

    static Engine::Routine InitializeRoutine(float timeoutSeconds);
    static Engine::Routine LoginRoutine(float timeoutSeconds, std::function<void(SdkLoginResult)> onResult);
    static void Logout();
    static void Exit();
    static void Pay(const SdkPayRequest* request);
    static void UpRole(SdkRoleEvent roleEvent, const SdkRoleInfo* role);
    // Forgets the API object, the listener and the listener-installed flag.
    static void ResetNative();

    // The API object is at hand (looked up once; a failed lookup is tried again next call).
    static bool EnsureApi();
    static void InstallEventListener();
    // A void call by name on the API object; nothing without one. Failures are logged, not thrown.
    static void Call(std::string_view method, std::span<const Java::JavaValue> args);
    static void Call(std::string_view method, std::initializer_list<Java::JavaValue> args) {
        Call(method, std::span<const Java::JavaValue>(args.begin(), args.size()));
    }
    // One bean setter by exact JNI signature (setters return the bean; the result is dropped).
    // value: text, int32 or a Java object; anything else is logged as unsupported. Never throws.
    static void CallSelfSetter(jobject target, std::string_view method, std::string_view signature,
                               const Java::JavaValue& value);
    // The named constant of a Java enumeration. Throws on failure.
    static Java::LocalRef<jobject> JavaEnum(std::string_view enumClass, std::string_view name);
    // "online", "create", "levelUp", "offline", "other"; "unknown" for anything else.
    static std::string JavaEventName(SdkRoleEvent e);
};

}  // namespace SDKModule
