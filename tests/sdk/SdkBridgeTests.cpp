/*
 * Drives the static SDK bridge without a real SDK behind it. Most tests put the bridge into a
 * state through Access, then either queue actions and call Pump, or call an operation such as Pay,
 * UpRole or LoginRoutine and look at what subscribers received and what the log holds. Queued
 * actions wait for a pump, while refused operations raise their event inside the call, and both
 * routes are pinned here. Later tests cover the hidden pump object that calls Pump from the frame
 * loop, and the last two check plain records and enum names. Subscribers and actions capture test
 * locals by reference, so they must not run after their test has returned.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "SdkTestSupport.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/World.h"
#include "sdk/SdkPumpHost.h"
#include "sdk/VestraSdkImpl.h"

namespace {

using namespace SDKModule;
using Access = SdkBridgeTestAccess;

// Only the start of the backlog warning. Tests append the number of dispatched actions, so the
// text up to the count has to match the bridge's message exactly.
constexpr const char* Backlog = "[Sdk] 本次派发了 ";

class SdkBridgeTest : public SdkTest {};

// Pins the threshold from both sides: three actions in one pump leave the log empty, four produce
// the warning, and the number in the text is the number of actions that ran.
TEST_F(SdkBridgeTest, PumpWarnsAboutABacklogFromFourActionsOn) {
    struct Case {
        int actions;
        bool warns;
    };
    for (Case c : {Case{0, false}, Case{3, false}, Case{4, true}, Case{9, true}}) {
        SCOPED_TRACE(c.actions);
        // All cases share one log, so lines from the previous case must go before the check for an
        // empty log means anything.
        log->Clear();
        int ran = 0;
        for (int i = 0; i < c.actions; ++i) Access::Enqueue([&] { ++ran; });
        SdkBridge::Pump();
        EXPECT_EQ(ran, c.actions);
        if (c.warns) {
            EXPECT_TRUE(log->Has(Engine::LogLevel::Warning,
                                 Backlog + std::to_string(c.actions) + " 条积压回调，泵曾长时间未运行。"));
        } else {
            EXPECT_TRUE(log->Entries().empty());
        }
    }
}

// Pump catches per action, so one failure costs only that action. Of four actions the second and
// third throw, and the order list still ends as 1, 4 with two error lines.
TEST_F(SdkBridgeTest, AThrowingActionIsLoggedCountedAndTheNextOneRuns) {
    std::vector<int> order;
    Access::Enqueue([&] { order.push_back(1); });
    Access::Enqueue([] { throw Engine::InvalidOperationError("listener broke"); });
    Access::Enqueue([] { throw std::runtime_error("foreign"); });
    Access::Enqueue([&] { order.push_back(4); });
    SdkBridge::Pump();
    EXPECT_EQ(order, (std::vector<int>{1, 4}));
    auto errors = log->Messages(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    // rfind with position 0 returns 0 only when the text starts with the given prefix. The
    // comparison stops after "at" because the trace that follows depends on the build.
    EXPECT_EQ(errors[0].rfind("[Sdk] 回调处理异常：InvalidOperationError: listener broke\n   at ", 0), 0u) << errors[0];
    // For an exception from outside the engine only the prefix and the original message are
    // checked, not how its type is printed.
    EXPECT_EQ(errors[1].rfind("[Sdk] 回调处理异常：", 0), 0u);
    EXPECT_NE(errors[1].find("foreign"), std::string::npos);
    // The two that threw count too: four actions, so the backlog warning.
    EXPECT_TRUE(log->Contains(std::string(Backlog) + "4 条"));
}

// Pump keeps going until the queue is empty instead of stopping at the actions present when it
// began. The nested action joins behind the second one already waiting, hence 1, 2, 3 and not 1,
// 3, 2.
TEST_F(SdkBridgeTest, ActionsQueuedWhilePumpingRunInTheSamePump) {
    std::vector<int> order;
    Access::Enqueue([&] {
        order.push_back(1);
        Access::Enqueue([&] { order.push_back(3); });
    });
    Access::Enqueue([&] { order.push_back(2); });
    SdkBridge::Pump();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    Access::Enqueue({});  // an absent action is ignored
    log->Clear();
    SdkBridge::Pump();
    EXPECT_TRUE(log->Entries().empty());
}

// Fills everything ResetStatic has to clear: a queued action, subscribers on two events and all
// three marks. Each is then probed separately, because dropping one does not show that the others
// went too.
TEST_F(SdkBridgeTest, ResetStaticDropsQueuedActionsSubscribersAndState) {
    int ran = 0;
    int called = 0;
    Access::Enqueue([&] { ++ran; });
    SdkBridge::OnUpRoleEnd().Add([&](bool) { ++called; });
    SdkBridge::OnLoginEnd().Add([&](bool, const std::string&, const std::string&) { ++called; });
    Access::MarkEnabled();
    Access::MarkInited(true);
    Access::MarkProtocol(true);

    SdkBridge::ResetStatic();
    EXPECT_FALSE(SdkBridge::Enabled());
    EXPECT_EQ(SdkBridge::State(), SdkPhase::None);
    EXPECT_FALSE(SdkBridge::ProtocolAgreed());
    SdkBridge::Pump();
    // Raising directly bypasses the queue, so a zero in called shows the subscriber lists
    // themselves were emptied, not just the pending actions.
    Access::RaiseUpRoleEnd(true);
    Access::RaiseLoginEnd(true, "u", "t");
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(called, 0);
}

// The marks assign a state without checking the one before. Steps run in sequence on the same
// bridge and each starts from what the last one left, so reordering the table changes what it
// proves.
TEST_F(SdkBridgeTest, MarkOperationsSetTheirValueWhateverTheState) {
    struct Step {
        const char* label;
        std::function<void()> mark;
        SdkPhase state;
        bool inited;
    };
    Access::MarkEnabled();
    // A failed login falls back to Inited, not to Failed, which leaves the SDK usable for another
    // attempt. IsInited holds for both Inited and LoggedIn, and is false for None and Failed. The
    // last step returns to None and also drops the protocol mark set one step earlier.
    std::vector<Step> steps = {
        {"init failed", [] { Access::MarkInited(false); }, SdkPhase::Failed, false},
        {"login over a failure", [] { Access::MarkLoggedIn(true); }, SdkPhase::LoggedIn, true},
        {"failed login", [] { Access::MarkLoggedIn(false); }, SdkPhase::Inited, true},
        {"init again", [] { Access::MarkInited(true); }, SdkPhase::Inited, true},
        {"protocol leaves state", [] { Access::MarkProtocol(true); }, SdkPhase::Inited, true},
        {"enabled again", [] { Access::MarkEnabled(); }, SdkPhase::None, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.label);
        s.mark();
        EXPECT_EQ(SdkBridge::State(), s.state);
        EXPECT_EQ(SdkBridge::IsInited(), s.inited);
    }
    EXPECT_TRUE(SdkBridge::Enabled());
    EXPECT_FALSE(SdkBridge::ProtocolAgreed());  // MarkEnabled clears it
}

// Subscribers run in the order they were added, and a removed one no longer gets later raises
// while the others stay. Removing the same token twice answers true, then false.
TEST_F(SdkBridgeTest, EventsCallSubscribersInOrderAndRemoveByToken) {
    std::vector<std::string> calls;
    auto first = SdkBridge::OnLoginEnd().Add([&](bool ok, const std::string& uid, const std::string&) {
        calls.push_back(std::string("first ") + (ok ? "ok " : "no ") + uid);
    });
    SdkBridge::OnLoginEnd().Add([&](bool, const std::string&, const std::string& token) { calls.push_back("second " + token); });
    Access::RaiseLoginEnd(true, "u1", "t1");
    EXPECT_TRUE(SdkBridge::OnLoginEnd().Remove(first));
    EXPECT_FALSE(SdkBridge::OnLoginEnd().Remove(first));
    Access::RaiseLoginEnd(false, "u2", "t2");
    EXPECT_EQ(calls, (std::vector<std::string>{"first ok u1", "second t1", "second t2"}));
    // An empty callback is not subscribed and gets token 0, so callers can tell it from a real
    // subscription.
    EXPECT_EQ(SdkBridge::OnLoginEnd().Add({}), 0u);
}

// Raise does not catch. The exception skips the remaining subscribers, leaves the queued action
// before its next statement, and is stopped and logged only by Pump. Code that must run after a
// raise cannot rely on being reached.
TEST_F(SdkBridgeTest, ASubscriberThatThrowsEndsTheActionThatRaised) {
    int later = 0;
    SdkBridge::OnUpRoleEnd().Add([](bool) { throw Engine::InvalidOperationError("subscriber"); });
    SdkBridge::OnUpRoleEnd().Add([&](bool) { ++later; });
    bool stepAfterRaise = false;
    Access::Enqueue([&] {
        Access::RaiseUpRoleEnd(true);
        stepAfterRaise = true;
    });
    SdkBridge::Pump();
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(stepAfterRaise);
    EXPECT_TRUE(log->Contains("[Sdk] 回调处理异常：InvalidOperationError: subscriber"));
}

// Pump is not called anywhere in this test, so every result seen here was raised inside Pay,
// UpRole or Logout itself, before the call returned.
TEST_F(SdkBridgeTest, RefusalsRaiseInsideTheCallWithoutTheSdk) {
    std::vector<SdkPayResult> pays;
    std::vector<bool> roles;
    std::vector<bool> logouts;
    SdkBridge::OnPayEnd().Add([&](const SdkPayResult& r) { pays.push_back(r); });
    SdkBridge::OnUpRoleEnd().Add([&](bool ok) { roles.push_back(ok); });
    SdkBridge::OnLogoutEnd().Add([&](bool ok) { logouts.push_back(ok); });

    SdkPayRequest request;
    request.ProductId = "gem60";
    request.ExtInfo = "order-7";
    // Paying before login counts as a cancel and not as a failure: Cancel is true and Failed() is
    // false. The product and the extra info are echoed so that a subscriber can match the answer
    // to its order.
    SdkBridge::Pay(&request);
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_FALSE(pays[0].Success);
    EXPECT_TRUE(pays[0].Cancel);
    EXPECT_FALSE(pays[0].Failed());
    EXPECT_EQ(pays[0].ProductId, "gem60");
    EXPECT_EQ(pays[0].ExtInfo, "order-7");
    EXPECT_EQ(pays[0].Message, "SDK 未登录");
    EXPECT_TRUE(log->Has(Engine::LogLevel::Warning, "[VestraSdk] 未完成 SDK 登录就发起支付，已忽略。state=None"));

    // The login state is checked before the request pointer, so null here is still a cancel, with
    // both echoed fields absent. Once logged in, the same null is a failure instead.
    SdkBridge::Pay(nullptr);
    ASSERT_EQ(pays.size(), 2u);
    EXPECT_TRUE(pays[1].Cancel);
    EXPECT_FALSE(pays[1].ProductId.has_value());
    EXPECT_FALSE(pays[1].ExtInfo.has_value());

    SdkRoleInfo role;
    SdkBridge::UpRole(SdkRoleEvent::LevelUp, &role);
    // A value outside the enum is still reported, by its number, and it still raises the refusal.
    SdkBridge::UpRole(static_cast<SdkRoleEvent>(9), &role);
    EXPECT_EQ(roles, (std::vector<bool>{false, false}));
    EXPECT_TRUE(log->Has(Engine::LogLevel::Warning, "[VestraSdk] SDK 未就绪，跳过角色上报 LevelUp"));
    EXPECT_TRUE(log->Has(Engine::LogLevel::Warning, "[VestraSdk] SDK 未就绪，跳过角色上报 9"));

    SdkBridge::Logout();
    EXPECT_EQ(logouts, (std::vector<bool>{false}));
}

// A refusal is raised on the caller's own stack with no Pump around it, so a throwing subscriber
// surfaces from Pay. The same exception inside a queued action would only be logged.
TEST_F(SdkBridgeTest, ASubscriberExceptionFromARefusalReachesTheCaller) {
    SdkBridge::OnPayEnd().Add([](const SdkPayResult&) { throw Engine::InvalidOperationError("from subscriber"); });
    SdkPayRequest request;
    EXPECT_THROW(SdkBridge::Pay(&request), Engine::InvalidOperationError);
}

// With the login check passed, a null request is reported as a failure with its own message, and
// nothing is logged.
TEST_F(SdkBridgeTest, PayWithoutARequestWhileLoggedInFails) {
    Access::MarkEnabled();
    Access::MarkLoggedIn(true);
    std::vector<SdkPayResult> pays;
    SdkBridge::OnPayEnd().Add([&](const SdkPayResult& r) { pays.push_back(r); });
    SdkBridge::Pay(nullptr);
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_FALSE(pays[0].Cancel);
    EXPECT_TRUE(pays[0].Failed());
    EXPECT_EQ(pays[0].Message, "支付请求为空");
    EXPECT_TRUE(log->Entries().empty());
}

// Being initialised is enough to get past the readiness check, no login needed. Each bad role
// differs from a complete one in a single field, so each refusal can be traced to that field;
// absent and empty count alike, and so does a null role.
TEST_F(SdkBridgeTest, UpRoleWithARequiredFieldMissingIsRefused) {
    Access::MarkEnabled();
    Access::MarkInited(true);
    std::vector<bool> roles;
    SdkBridge::OnUpRoleEnd().Add([&](bool ok) { roles.push_back(ok); });
    SdkRoleInfo full;
    full.RoleId = "r1";
    full.RoleName = "name";
    full.ServerId = "s1";
    SdkRoleInfo noId = full;
    noId.RoleId.reset();
    SdkRoleInfo emptyName = full;
    emptyName.RoleName = "";
    SdkRoleInfo emptyServer = full;
    emptyServer.ServerId = "";
    // The element type is written out because nullptr and the addresses have different types, and
    // a bare braced list could not deduce a common one.
    for (const SdkRoleInfo* role : std::vector<const SdkRoleInfo*>{nullptr, &noId, &emptyName, &emptyServer}) {
        SdkBridge::UpRole(SdkRoleEvent::Online, role);
    }
    // Parentheses choose the count constructor: four elements, each false, one per refused role.
    EXPECT_EQ(roles, (std::vector<bool>(4, false)));
    EXPECT_EQ(log->Count("[VestraSdk] 角色上报缺必填项（roleId/roleName/serverId 都要非空），已跳过。"), 4u);
}

// The routine answers during StartRoutine, with no frame stepped, and has already finished when
// the handle comes back. The timeout of 5 plays no part, since the state alone decides. The
// message names the state, so None and Failed can be told apart.
TEST_F(SdkBridgeTest, LoginBeforeStartUpAnswersAtOnceNamingTheState) {
    std::vector<SdkLoginResult> results;
    auto handle = Engine::StartRoutine(SdkBridge::LoginRoutine(5, [&](SdkLoginResult r) { results.push_back(r); }));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].Success);
    EXPECT_EQ(results[0].Uid, "");
    EXPECT_EQ(results[0].Token, "");
    EXPECT_EQ(results[0].Message, "SDK 未初始化（state=None）");
    EXPECT_FALSE(handle.IsRunning());

    Access::MarkEnabled();
    Access::MarkInited(false);
    Engine::StartRoutine(SdkBridge::LoginRoutine(5, [&](SdkLoginResult r) { results.push_back(r); }));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].Message, "SDK 未初始化（state=Failed）");
    EXPECT_NO_THROW(Engine::StartRoutine(SdkBridge::LoginRoutine(5, {})));  // no callback: nothing to call
}

// The quit request is kept in the static Application, so it is cleared first to make the check
// meaningful and again afterwards to keep it from reaching the next test.
TEST_F(SdkBridgeTest, ExitWhileNotEnabledQuitsTheApplication) {
    Engine::Application::Reset();
    SdkBridge::Exit();
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
    Engine::Application::Reset();
}

// Ensure is idempotent while its object lives, and builds a new one once that object has been
// destroyed. A host cached from before must therefore not be taken as alive without a check.
TEST_F(SdkBridgeTest, PumpHostIsCreatedOnceAndAgainAfterItsObjectDied) {
    // Counts only objects with both the name and the component, so an object that merely shares
    // the name does not pass for a host.
    auto hosts = [] {
        int count = 0;
        Engine::World::ForEachObject([&](Engine::GameObject& o) {
            if (o.Name() == "[SdkPump]" && o.GetComponent<SdkPumpHost>() != nullptr) ++count;
        });
        return count;
    };
    SdkPumpHost::Ensure();
    SdkPumpHost::Ensure();
    EXPECT_EQ(hosts(), 1);
    EXPECT_EQ(log->Count("[Sdk] 常驻回调泵已创建（GameEntry 销毁后仍能派发 SDK 回调）。"), 1u);
    Engine::GameObject* object = Engine::GameObject::Find("[SdkPump]");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->Hidden());
    EXPECT_TRUE(object->SurvivesSceneLoad());

    Engine::GameObject::Destroy(*object);
    // A frame passes between destroying and asking again, so the test makes no claim about an
    // Ensure in the same frame.
    Engine::FrameLoop::Step();
    SdkPumpHost::Ensure();
    EXPECT_EQ(hosts(), 1);
    // The log was not cleared, so this total is the first creation plus the second.
    EXPECT_EQ(log->Count("[Sdk] 常驻回调泵已创建"), 2u);
}

// Queued work runs once per frame, and also when the application resumes. Going into pause leaves
// the second action waiting; NotifyPause(false) runs it at once, without a frame in between.
TEST_F(SdkBridgeTest, PumpHostPumpsEachFrameAndOnResume) {
    SdkPumpHost::Ensure();
    Engine::FrameLoop::Step();  // the host's first run
    int ran = 0;
    Access::Enqueue([&] { ++ran; });
    Engine::FrameLoop::Step();
    EXPECT_EQ(ran, 1);
    Access::Enqueue([&] { ++ran; });
    Engine::Application::NotifyPause(true);
    EXPECT_EQ(ran, 1);
    Engine::Application::NotifyPause(false);
    EXPECT_EQ(ran, 2);
}

// ResetStatic makes the bridge forget its host but does not destroy the object, so the next Ensure
// adds a second one. Hosts are then removed one at a time to show that a single survivor, old or
// new, is enough to pump.
TEST_F(SdkBridgeTest, AfterResetTheOldHostStaysAndBothPump) {
    SdkPumpHost::Ensure();
    SdkBridge::ResetStatic();
    SdkPumpHost::Ensure();
    std::vector<Engine::GameObject*> pumps;
    for (Engine::GameObject* root : Engine::World::Roots()) {
        if (root->Name() == "[SdkPump]") pumps.push_back(root);
    }
    ASSERT_EQ(pumps.size(), 2u);
    Engine::FrameLoop::Step();  // both hosts' first run
    int ran = 0;
    // Each host pumps on its own: with the old one gone the new one pumps, and the other way round.
    Engine::GameObject::Destroy(*pumps[0]);
    Access::Enqueue([&] { ++ran; });
    Engine::FrameLoop::Step();
    // One action is taken off the queue once, so the count rises by one per queued action however
    // many hosts exist.
    EXPECT_EQ(ran, 1);
    SdkBridge::ResetStatic();
    SdkPumpHost::Ensure();  // a third host; then only the second one is left when it goes
    Engine::FrameLoop::Step();
    std::vector<Engine::GameObject*> left;
    for (Engine::GameObject* root : Engine::World::Roots()) {
        if (root->Name() == "[SdkPump]") left.push_back(root);
    }
    ASSERT_EQ(left.size(), 2u);
    Engine::GameObject::Destroy(*left[1]);
    Access::Enqueue([&] { ++ran; });
    Engine::FrameLoop::Step();
    EXPECT_EQ(ran, 2);
    Engine::GameObject::Destroy(*left[0]);
    Access::Enqueue([&] { ++ran; });
    Engine::FrameLoop::Step();
    EXPECT_EQ(ran, 2);  // no host left: the action waits
    // The action queued with no host was kept, not lost, and a direct Pump still runs it.
    SdkBridge::Pump();
    EXPECT_EQ(ran, 3);
}

// Checks the defaults a caller relies on when it fills in only some fields, such as a product
// count of "1" and a friend list that is already an empty JSON array.
TEST(SdkRecords, StartValuesAndDerivedFlags) {
    SdkPayRequest request;
    EXPECT_EQ(request.ProductCount, "1");
    EXPECT_EQ(request.ProductPrice, 0);
    EXPECT_FALSE(request.ProductId.has_value());
    EXPECT_FALSE(request.Timestamp.has_value());
    SdkRoleInfo role;
    EXPECT_EQ(role.FriendList, "[]");
    EXPECT_FALSE(role.Gender.has_value());

    struct Case {
        bool success, cancel, failed;
    };
    // Failed() is derived: true only when neither Success nor Cancel is set. With both set, it is
    // still false.
    for (Case c : {Case{false, true, false}, Case{false, false, true}, Case{true, false, false}, Case{true, true, false}}) {
        SdkPayResult result;
        result.Success = c.success;
        result.Cancel = c.cancel;
        EXPECT_EQ(result.Failed(), c.failed) << c.success << c.cancel;
    }
    SdkLoginResult fail = SdkLoginResult::Fail("why");
    EXPECT_FALSE(fail.Success);
    EXPECT_EQ(fail.Uid, "");
    EXPECT_EQ(fail.Token, "");
    EXPECT_EQ(fail.Message, "why");
}

// For a value outside the enum the display name falls back to the number, while the Java side gets
// "unknown". With 6 that gives "6" for logs and "unknown" for the SDK call.
TEST(SdkRecords, NamesOfPhasesEventsAndJavaConstants) {
    EXPECT_EQ(SdkPhaseName(SdkPhase::LoggedIn), "LoggedIn");
    EXPECT_EQ(SdkPhaseName(static_cast<SdkPhase>(7)), "7");
    struct Case {
        SdkRoleEvent e;
        const char* name;
        const char* java;
    };
    for (Case c : {Case{SdkRoleEvent::Unknown, "Unknown", "unknown"}, Case{SdkRoleEvent::Online, "Online", "online"},
                   Case{SdkRoleEvent::Create, "Create", "create"}, Case{SdkRoleEvent::LevelUp, "LevelUp", "levelUp"},
                   Case{SdkRoleEvent::Offline, "Offline", "offline"}, Case{SdkRoleEvent::Other, "Other", "other"},
                   Case{static_cast<SdkRoleEvent>(6), "6", "unknown"}}) {
        EXPECT_EQ(SdkRoleEventName(c.e), c.name);
        EXPECT_EQ(VestraSdkImpl::JavaEventName(c.e), c.java);
    }
}

}  // namespace
