#pragma once
// The one entry point through which the boot sequence and game code talk to the publisher's
// login and payment SDK. It holds the SDK's start-up state, publishes six completion events,
// forwards requests to the publisher SDK adapter, and runs every SDK result on the main thread:
// the SDK's listener only queues a deferred action, and Pump runs the queue once per frame.
//
//   component.StartRoutine(SdkBridge::InitializeRoutine(30));
//   SdkBridge::OnPayEnd().Add([](const SdkPayResult& r) { ... });
//   SdkBridge::Pay(&request);
//
// Threads: everything runs on the main thread except subscribing and unsubscribing, which are
// safe from any thread. State, Enabled and ProtocolAgreed change only on the main thread, and a
// queued action changes them before it raises its event, so subscribers see the new value.
// Pay, UpRole and Logout may raise their event inside the call (refusals); an exception thrown by
// a subscriber then reaches the caller.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Routine.h"
#include "sdk/SdkEvent.h"
#include "sdk/SdkLoginResult.h"
#include "sdk/SdkPayRequest.h"
#include "sdk/SdkPayResult.h"
#include "sdk/SdkPhase.h"
#include "sdk/SdkRoleEvent.h"
#include "sdk/SdkRoleInfo.h"

namespace SDKModule {

class SdkBridge final {
public:
    using MessageEvent = SdkEvent<bool, const std::string&>;
    using LoginEvent = SdkEvent<bool, const std::string&, const std::string&>;
    using PayEvent = SdkEvent<const SdkPayResult&>;
    using FlagEvent = SdkEvent<bool>;

    // True once the SDK start-up routine has begun in this run.
    static bool Enabled();
    static SdkPhase State();
    // Whether the player accepted the publisher's agreement in the last protocol result.
    static bool ProtocolAgreed();
    // State is Inited or LoggedIn.
    static bool IsInited();

    static MessageEvent& OnProtocolEnd();  // (ok, message)
    static MessageEvent& OnInitEnd();      // (ok, message)
    static LoginEvent& OnLoginEnd();       // (ok, uid, token)
    static PayEvent& OnPayEnd();           // (result)
    static FlagEvent& OnUpRoleEnd();       // (ok)
    static FlagEvent& OnLogoutEnd();       // (ok)

    // The SDK start-up: protocol, then initialisation, waiting at most timeoutSeconds of real time.
    // Never throws for SDK reasons; the boot runs it with 30.
    static Engine::Routine InitializeRoutine(float timeoutSeconds = 30);
    // A login with a time limit; onResult (may be empty) gets the outcome once.
    static Engine::Routine LoginRoutine(float timeoutSeconds, std::function<void(SdkLoginResult)> onResult);
    // The outcome arrives as OnPayEnd (at once, inside the call, when refused). Null: no request.
    static void Pay(const SdkPayRequest* request);
    // The outcome arrives as OnUpRoleEnd (at once when refused). Null: no role.
    static void UpRole(SdkRoleEvent roleEvent, const SdkRoleInfo* role);
    static void Logout();
    static void Exit();

    // Runs every queued action, oldest first, until the queue is found empty. Main thread only.
    static void Pump();
    // Back to the first-use state: flags and State reset, queued actions dropped unrun, every
    // subscriber removed, the adapter's Java objects and the pump host forgotten (not destroyed).
    static void ResetStatic();

private:
    friend class VestraSdkImpl;
    friend struct SdkBridgeTestAccess;

    // Appends an action to the queue (an empty one is ignored). Safe from any thread.
    static void Enqueue(std::function<void()> action);
    static void MarkEnabled();
    static void MarkInited(bool ok);
    static void MarkLoggedIn(bool ok);
    static void MarkProtocol(bool agreed);
    static void RaiseProtocolEnd(bool ok, const std::string& message);
    static void RaiseInitEnd(bool ok, const std::string& message);
    static void RaiseLoginEnd(bool ok, const std::string& uid, const std::string& token);
    static void RaisePayEnd(const SdkPayResult& result);
    static void RaiseUpRoleEnd(bool ok);
    static void RaiseLogoutEnd(bool ok);
};

}  // namespace SDKModule
