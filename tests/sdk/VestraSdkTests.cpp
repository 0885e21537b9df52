/*
 * Follows the SDK's life through SdkBridge: protocol, initialisation, login, logout and exit, each
 * answered by a fake SDK whose behaviour is set by named switches. StartUp and LoginRoutine are
 * routines that send a request and wait for its outcome or a time limit. Answers are queued by the
 * SDK and take effect when the pump runs, while limits depend on a manual clock, so tests use
 * Settle or Pump for the first and Advance followed by Step for the second. The bridge's phase and
 * subscribers are static, so tests that loop over cases reset them for each one.
 */
#include <gtest/gtest.h>

#include "FakeSdkTest.h"
#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "sdk/VestraSdkImpl.h"

namespace {

using namespace SDKModule;
using Engine::LogLevel;

using VestraTest = FakeSdkTest;

// The subscribers record the bridge's state at the moment they are called. This fixes the order
// inside the bridge: the agreed flag and the phase are updated first and the event is raised
// after, so a subscriber can rely on them.
TEST_F(VestraTest, StartUpShowsTheProtocolThenInitialisesThroughThePump) {
    std::vector<std::string> events;
    SdkBridge::OnProtocolEnd().Add([&](bool ok, const std::string& msg) {
        events.push_back("protocol " + std::to_string(ok) + " " + msg + " agreed=" + std::to_string(SdkBridge::ProtocolAgreed()));
    });
    SdkBridge::OnInitEnd().Add([&](bool ok, const std::string& msg) {
        events.push_back("init " + std::to_string(ok) + " " + msg + " state=" + SdkPhaseName(SdkBridge::State()));
    });
    auto handle = StartUp();
    EXPECT_TRUE(SdkBridge::Enabled());
    // The routine has run its first step by now, but no answer has been pumped, so the phase has
    // not moved.
    EXPECT_EQ(SdkBridge::State(), SdkPhase::None);
    EXPECT_NE(Engine::GameObject::Find("[SdkPump]"), nullptr);
    EXPECT_TRUE(handle.IsRunning());
    Settle();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(SdkBridge::State(), SdkPhase::Inited);
    EXPECT_TRUE(SdkBridge::ProtocolAgreed());
    // onInit comes after showProtocol because it is requested only once the agreement has been
    // handled.
    EXPECT_EQ(FakeSdk::Calls(), "getInstance\nsetEventListener\nshowProtocol\nonInit\n");
    EXPECT_EQ(events, (std::vector<std::string>{"protocol 1 ok agreed=1", "init 1 ok state=Inited"}));
    EXPECT_TRUE(log->Has(LogLevel::Info, "[VestraSdk] onProtocolEnd success=True msg=ok"));
    EXPECT_TRUE(log->Has(LogLevel::Info, "[VestraSdk] onInitFinished success=True msg=ok"));
    EXPECT_FALSE(log->Contains("超时"));
    EXPECT_TRUE(log->Messages(LogLevel::Error).empty());
}

// A refusal is not a failure: the phase stays None, no initialisation is requested and the routine
// keeps waiting until its limit, in case the player agrees after all.
TEST_F(VestraTest, DeclinedProtocolWaitsOutTheLimit) {
    struct Case {
        float limit;
        const char* written;
    };
    // The limit is printed without trailing zeros, so 30 gives "30s" and 2.5 gives "2.5s".
    for (Case c : {Case{30, "30"}, Case{2.5f, "2.5"}}) {
        SCOPED_TRACE(c.written);
        // The bridge is static, so without this the second case would start with the first one's
        // subscriber, which points to a variable that no longer exists.
        SdkBridge::ResetStatic();
        FakeSdk::Reset();
        log->Clear();
        FakeSdk::Set("protocol", "decline");
        FakeSdk::Set("msg.protocol", "用户拒绝");
        // Starts as true so that a handler that is never called fails the check below.
        bool agreed = true;
        SdkBridge::OnProtocolEnd().Add([&](bool ok, const std::string&) { agreed = ok; });
        auto handle = StartUp(c.limit);
        Settle();
        EXPECT_FALSE(agreed);
        EXPECT_FALSE(SdkBridge::ProtocolAgreed());
        EXPECT_EQ(SdkBridge::State(), SdkPhase::None);
        EXPECT_EQ(FakeSdk::Calls().find("onInit"), std::string::npos);
        EXPECT_TRUE(log->Has(LogLevel::Info, "[VestraSdk] onProtocolEnd success=False msg=用户拒绝"));
        // Stops just short of the limit, at 29.75 of 30 or 2.25 of 2.5. The next advance goes to
        // 30.25 or 2.75. Moving the clock does nothing by itself: the routine looks at it when a
        // frame is stepped.
        Engine::Time::Advance(c.limit - 0.25);
        Engine::FrameLoop::Step();
        EXPECT_TRUE(handle.IsRunning());
        Engine::Time::Advance(0.5);
        Engine::FrameLoop::Step();
        EXPECT_FALSE(handle.IsRunning());
        EXPECT_TRUE(log->Has(LogLevel::Warning,
                             std::string("[VestraSdk] 协议/初始化超时（") + c.written + "s），不阻塞启动继续走。"));
    }
}

// No frame is stepped here, so the routine must check its limit before it first yields. The
// protocol is held back to make sure that no answer ends the wait.
TEST_F(VestraTest, ALimitOfZeroWarnsInTheFirstStep) {
    FakeSdk::Set("protocol", "hold");
    auto handle = StartUp(0);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(log->Has(LogLevel::Warning, "[VestraSdk] 协议/初始化超时（0s），不阻塞启动继续走。"));
}

// A failed initialisation counts as an outcome, so the start-up ends at once and does not wait for
// its limit.
TEST_F(VestraTest, FailedInitialisationEndsTheStartUpAndBlocksLogin) {
    FakeSdk::Set("init", "fail");
    FakeSdk::Set("msg.init", "no network");
    auto handle = StartUp();
    Settle();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(SdkBridge::State(), SdkPhase::Failed);
    EXPECT_TRUE(log->Has(LogLevel::Info, "[VestraSdk] onInitFinished success=False msg=no network"));
    EXPECT_FALSE(log->Contains("超时"));
    // Optional, to tell a callback that never ran from one that reported a failure.
    std::optional<SdkLoginResult> result;
    // Nothing is pumped or stepped before the result is checked: in any phase that does not allow
    // login, the routine answers during its first step and the SDK is not asked.
    Engine::StartRoutine(SdkBridge::LoginRoutine(5, [&](SdkLoginResult r) { result = r; }));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Message, "SDK 未初始化（state=Failed）");
    EXPECT_EQ(FakeSdk::Calls().find("onLogin"), std::string::npos);
}

// An exception from getInstance is logged and then handled like a null result. That is why the
// throwing case has two errors, the second of them the same line as in the null case.
TEST_F(VestraTest, EntryPointNullOrThrowingFailsInTheFirstStep) {
    struct Case {
        const char* mode;
        size_t errors;
    };
    for (Case c : {Case{"null", 1}, Case{"throw", 2}}) {
        SCOPED_TRACE(c.mode);
        SdkBridge::ResetStatic();
        FakeSdk::Reset();
        log->Clear();
        FakeSdk::Set("instance", c.mode);
        auto handle = StartUp();
        EXPECT_FALSE(handle.IsRunning());
        EXPECT_EQ(SdkBridge::State(), SdkPhase::Failed);
        auto errors = log->Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), c.errors);
        EXPECT_EQ(errors.back(), "[VestraSdk] VTSdkApi.getInstance() 返回 null，SDK 不可用。");
        if (c.errors == 2) {
            EXPECT_EQ(errors[0].rfind("[VestraSdk] 取 VTSdkApi.getInstance() 异常（aar 没进包？）："
                                      "java.lang.IllegalStateException: publisher SDK not packaged",
                                      0),
                      0u)
                << errors[0];
            EXPECT_NE(errors[0].find("at com.vtsdk.android.core.VTSdkApi.getInstance"), std::string::npos);
        }
        // The start-up stops here: no listener is set and no protocol is shown without an API
        // object.
        EXPECT_EQ(FakeSdk::Calls(), "getInstance\n");
        // With no API object, logout and exit do nothing at all.
        int logouts = 0;
        SdkBridge::OnLogoutEnd().Add([&](bool) { ++logouts; });
        // Clears any earlier quit request, so that the check below can only be about Exit.
        Engine::Application::Reset();
        SdkBridge::Logout();
        SdkBridge::Exit();
        EXPECT_EQ(logouts, 0);
        EXPECT_FALSE(Engine::Application::IsQuitRequested());
    }
}

// Unlike a missing API object, a refused listener does not end the start-up. The routine goes on
// waiting, and only the limit releases it.
TEST_F(VestraTest, AListenerTheSdkRefusesIsLoggedAndTheStartUpTimesOut) {
    FakeSdk::Set("setEventListener", "throw");
    auto handle = StartUp(5);
    Settle();
    auto errors = log->Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("[VestraSdk] 调 setEventListener 异常：java.lang.IllegalArgumentException: listener refused", 0), 0u)
        << errors[0];
    EXPECT_TRUE(handle.IsRunning());
    // Exactly the limit is enough, so the comparison includes the limit itself.
    Engine::Time::Advance(5);
    Engine::FrameLoop::Step();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(log->Contains("[VestraSdk] 协议/初始化超时（5s）"));
}

// The agreed flag is set before subscribers are called, and initialisation is requested after them
// in the same queued action. An exception from a subscriber therefore keeps the flag but skips the
// request. The pump catches and logs it, and the start-up is left to its time limit.
TEST_F(VestraTest, AThrowingProtocolSubscriberStopsTheInitRequest) {
    SdkBridge::OnProtocolEnd().Add([](bool, const std::string&) { throw Engine::InvalidOperationError("ui not ready"); });
    auto handle = StartUp(3);
    Settle();
    EXPECT_TRUE(SdkBridge::ProtocolAgreed());
    EXPECT_EQ(SdkBridge::State(), SdkPhase::None);
    EXPECT_EQ(FakeSdk::Calls().find("onInit"), std::string::npos);
    EXPECT_TRUE(log->Contains("[Sdk] 回调处理异常：InvalidOperationError: ui not ready"));
    Engine::Time::Advance(3);
    Engine::FrameLoop::Step();
    EXPECT_FALSE(handle.IsRunning());
}

// Starting again takes the phase back from Inited to None, so login is blocked until the new
// initialisation is answered.
TEST_F(VestraTest, ASecondStartUpReusesTheApiAndShowsTheProtocolAgain) {
    Inited();
    auto handle = StartUp();
    EXPECT_EQ(SdkBridge::State(), SdkPhase::None);
    Settle();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(SdkBridge::State(), SdkPhase::Inited);
    // getInstance and setEventListener appear once: the API object and its listener are kept, and
    // just the protocol and the initialisation are repeated.
    EXPECT_EQ(FakeSdk::Calls(), "getInstance\nsetEventListener\nshowProtocol\nonInit\nshowProtocol\nonInit\n");
    EXPECT_EQ(log->Count("[Sdk] 常驻回调泵已创建"), 0u);
}

TEST_F(VestraTest, AnswersWaitInTheQueueUntilThePumpRuns) {
    FakeSdk::Set("protocol", "hold");
    StartUp();
    ASSERT_TRUE(FakeSdk::Release("protocol"));
    // The answer has now been given on the SDK's side, but nothing has been pumped, unlike with
    // Settle.
    FakeSdk::AwaitIdle();
    EXPECT_FALSE(SdkBridge::ProtocolAgreed());  // queued, not yet run
    EXPECT_TRUE(log->Messages(LogLevel::Info).size() == 1u);  // only the pump host's line
    SdkBridge::Pump();
    EXPECT_TRUE(SdkBridge::ProtocolAgreed());
}

// An SDK may answer before its own method returns. Queuing such answers too means that subscribers
// never run in the middle of a bridge call.
TEST_F(VestraTest, AnSdkThatAnswersInsideTheCallStillGoesThroughThePump) {
    FakeSdk::Set("protocol.inline", "true");
    FakeSdk::Set("init.inline", "true");
    bool raisedDuringCall = false;
    SdkBridge::OnProtocolEnd().Add([&](bool, const std::string&) { raisedDuringCall = true; });
    auto handle = StartUp();
    EXPECT_FALSE(raisedDuringCall);  // the answer was queued, not run inside showProtocol
    EXPECT_FALSE(SdkBridge::ProtocolAgreed());
    // One Pump is enough for both answers, so the pump goes on until the queue is empty and does
    // not stop at the actions that were there when it began.
    SdkBridge::Pump();  // the protocol action asks for init, whose answer is queued again inside
    EXPECT_TRUE(raisedDuringCall);
    EXPECT_EQ(SdkBridge::State(), SdkPhase::Inited);  // the same pump ran the queued init answer
    // The pump changed the phase, but the waiting routine notices that only when it is next
    // stepped.
    Engine::FrameLoop::Step();
    EXPECT_FALSE(handle.IsRunning());
}

// uid and token are expected both in the routine's result and in the OnLoginEnd event, and state
// is the phase after the answer.
struct LoginCase {
    const char* label;
    const char* mode;
    bool success;
    const char* uid;
    const char* token;
    const char* message;
    SdkPhase state;
};

// The outcome follows the SDK's success flag and not the presence of a user. A success without a
// user still logs in, with no uid or token, and a refusal that brings a user ignores it. A refused
// login returns to Inited, so the player can try again.
TEST_F(VestraTest, LoginOutcomes) {
    std::vector<LoginCase> cases = {
        {"success", "success", true, "u-1001", "tok-secret", "ok", SdkPhase::LoggedIn},
        {"refused", "fail", false, "", "", "SDK 登录失败", SdkPhase::Inited},
        {"success without user", "success-no-user", true, "", "", "ok", SdkPhase::LoggedIn},
        {"refused with user", "fail-with-user", false, "", "", "SDK 登录失败", SdkPhase::Inited},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SdkBridge::ResetStatic();
        FakeSdk::Reset();
        // Called after both resets, since login is possible only from an initialised bridge.
        Inited();
        FakeSdk::Set("login", c.mode);
        std::vector<SdkLoginResult> results;
        std::vector<std::string> raised;
        // Flag, uid and token are joined into one string, such as "1u-1001/tok-secret", so one
        // comparison also proves that the event was raised exactly once.
        SdkBridge::OnLoginEnd().Add([&](bool ok, const std::string& uid, const std::string& token) {
            raised.push_back(std::to_string(ok) + uid + "/" + token);
        });
        auto handle = Engine::StartRoutine(SdkBridge::LoginRoutine(10, [&](SdkLoginResult r) { results.push_back(r); }));
        EXPECT_TRUE(handle.IsRunning());
        Settle();
        EXPECT_FALSE(handle.IsRunning());
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].Success, c.success);
        EXPECT_EQ(results[0].Uid, c.uid);
        EXPECT_EQ(results[0].Token, c.token);
        EXPECT_EQ(results[0].Message, c.message);
        EXPECT_EQ(SdkBridge::State(), c.state);
        EXPECT_EQ(raised, (std::vector<std::string>{std::to_string(c.success) + c.uid + "/" + c.token}));
        EXPECT_TRUE(log->Has(LogLevel::Info, std::string("[VestraSdk] onLoginFinished ok=") +
                                                 (c.success ? "True" : "False") + " uid=" + c.uid));
        // The getters are only asked when the login succeeded with a user.
        bool asked = FakeSdk::Calls().find("getUid") != std::string::npos;
        EXPECT_EQ(asked, std::string(c.mode) == "success");
        EXPECT_EQ(log->Count("tok-secret"), 0u);  // the token is never logged
        // The one that remains is this test's own subscriber. The routine adds a second while it
        // waits, and leaving it behind would add one more with every login.
        EXPECT_EQ(SdkBridge::OnLoginEnd().Count(), 1u);  // the routine unsubscribed
    }
}

// Each getter is guarded by itself, so an exception from one costs only its own value and the
// login still succeeds.
TEST_F(VestraTest, AThrowingUidGetterLeavesTheTokenAlone) {
    Inited();
    FakeSdk::Set("user.throwUid", "true");
    std::optional<SdkLoginResult> result;
    Engine::StartRoutine(SdkBridge::LoginRoutine(10, [&](SdkLoginResult r) { result = r; }));
    Settle();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->Success);
    EXPECT_EQ(result->Uid, "");
    EXPECT_EQ(result->Token, "tok-secret");
}

// The limit applies to the routine and not to the SDK's login, which cannot be called back once it
// has been requested.
TEST_F(VestraTest, LoginTimeOutAndALateAnswer) {
    Inited();
    FakeSdk::Set("login", "hold");
    std::vector<SdkLoginResult> results;
    std::vector<bool> raised;
    SdkBridge::OnLoginEnd().Add([&](bool ok, const std::string&, const std::string&) { raised.push_back(ok); });
    auto handle = Engine::StartRoutine(SdkBridge::LoginRoutine(8, [&](SdkLoginResult r) { results.push_back(r); }));
    Settle();
    // 7.9 is still inside the limit of 8, and the 0.2 added below makes 8.1.
    Engine::Time::Advance(7.9);
    Engine::FrameLoop::Step();
    EXPECT_TRUE(results.empty());
    Engine::Time::Advance(0.2);
    Engine::FrameLoop::Step();
    EXPECT_FALSE(handle.IsRunning());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].Success);
    EXPECT_EQ(results[0].Message, "SDK 登录超时");
    EXPECT_EQ(results[0].Uid, "");

    // The late answer still logs the player in and reaches the other subscribers, not onResult.
    ASSERT_TRUE(FakeSdk::Release("login"));
    Settle();
    EXPECT_EQ(SdkBridge::State(), SdkPhase::LoggedIn);
    // A single true also shows that the timeout itself raised no event: the failure was reported
    // to onResult alone.
    EXPECT_EQ(raised, (std::vector<bool>{true}));
    EXPECT_EQ(results.size(), 1u);
}

// A routine may be destroyed while it waits. Its subscription must go with it, or the late answer
// would call into a freed frame.
TEST_F(VestraTest, ALoginRoutineThatEndsWithItsComponentUnsubscribes) {
    // Has no behaviour of its own and exists to own the routine, so that destroying its object
    // ends it.
    struct Host final : Engine::Component {};
    Inited();
    FakeSdk::Set("login", "hold");
    auto object = Engine::GameObject::Create("LoginUi");
    auto& host = object->AddComponent<Host>();
    int results = 0;
    auto handle = host.StartRoutine(SdkBridge::LoginRoutine(10, [&](SdkLoginResult) { ++results; }));
    EXPECT_EQ(SdkBridge::OnLoginEnd().Count(), 1u);
    Engine::GameObject::Destroy(*object);
    Engine::FrameLoop::Step();  // the routine's frame is freed at the end of the frame
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(SdkBridge::OnLoginEnd().Count(), 0u);
    // The login goes on without the routine: the bridge still becomes LoggedIn, but the result
    // callback is not called.
    ASSERT_TRUE(FakeSdk::Release("login"));
    Settle();
    EXPECT_EQ(SdkBridge::State(), SdkPhase::LoggedIn);
    EXPECT_EQ(results, 0);
}

// The bridge does not answer from its own phase when a player is already logged in, so each
// routine costs a real SDK request.
TEST_F(VestraTest, LoginWhileLoggedInAsksTheSdkAgain) {
    LoggedIn();
    std::optional<SdkLoginResult> result;
    Engine::StartRoutine(SdkBridge::LoginRoutine(10, [&](SdkLoginResult r) { result = r; }));
    Settle();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->Success);
    std::string calls = FakeSdk::Calls();
    // The first and last match differ only if onLogin was recorded at least twice.
    EXPECT_NE(calls.find("onLogin\n"), calls.rfind("onLogin\n"));
}

// Both requests go to the SDK and take effect with its answer, not when they are made.
TEST_F(VestraTest, LogoutAndExitGoToTheSdk) {
    LoggedIn();
    std::vector<bool> logouts;
    SdkBridge::OnLogoutEnd().Add([&](bool ok) { logouts.push_back(ok); });
    SdkBridge::Logout();
    EXPECT_TRUE(logouts.empty());
    Settle();
    EXPECT_EQ(logouts, (std::vector<bool>{true}));
    EXPECT_EQ(SdkBridge::State(), SdkPhase::LoggedIn);  // unchanged until the next login result
    EXPECT_TRUE(log->Has(LogLevel::Info, "[VestraSdk] onLogoutFinished ok=True msg=ok"));

    // Starts from no quit request, so the check after Settle shows that a refused exit leaves the
    // application running.
    Engine::Application::Reset();
    FakeSdk::Set("exit", "fail");
    FakeSdk::Set("msg.exit", "stay");
    SdkBridge::Exit();
    Settle();
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
    EXPECT_TRUE(log->Has(LogLevel::Info, "[VestraSdk] onExitFinished ok=False msg=stay"));
    std::string calls = FakeSdk::Calls();
    EXPECT_NE(calls.find("onLogout\n"), std::string::npos);
    EXPECT_NE(calls.find("onExit\n"), std::string::npos);
}

}  // namespace
