// Built twice: sdk_missing_tests runs a VM without the publisher SDK on its class path,
// sdk_novm_tests runs with no VM at all. Either way the start-up must go on as designed.
#include <gtest/gtest.h>

#include "SdkTestSupport.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/java/VmHost.h"
#include "sdk/VestraSdkImpl.h"

namespace {

using namespace SDKModule;
using Engine::LogLevel;

class MissingSdkTest : public SdkTest {
protected:
    void SetUp() override {
#ifdef SDK_TEST_NO_VM
        Java::VmHost::Configure({.classPath = "", .javaHome = "/nonexistent-jdk", .options = {}});
#else
        Java::VmHost::Configure({.classPath = SDK_TEST_CLASS_PATH, .javaHome = {}, .options = {"-Xmx64m", "-Xcheck:jni", "-XX:-UsePerfData"}});
#endif
        SdkTest::SetUp();
    }
#ifdef SDK_TEST_NO_VM
    // Start of the reason expected in the first logged error. Here it is the bridge's own C++
    // error; in the other build it is a Java throwable.
    const char* cause = "Java.VmUnavailableError: Java VM unavailable: cannot open /nonexistent-jdk/lib/server/libjvm.so";
#else
    const char* cause = "java.lang.NoClassDefFoundError: com/vtsdk/android/core/VTSdkApi";
#endif
};

TEST_F(MissingSdkTest, StartUpLogsBothErrorsFailsAndEndsInItsFirstStep) {
    for (int run = 0; run < 2; ++run) {  // a failed lookup is tried again by the next start-up
        SCOPED_TRACE(run);
        // Drops the previous run's messages, so the count of two errors below belongs to this run
        // alone.
        log->Clear();
        auto handle = Engine::StartRoutine(SdkBridge::InitializeRoutine(30));
        // No frame has been stepped since the start, so a finished handle shows that the routine
        // ended without waiting.
        EXPECT_FALSE(handle.IsRunning());
        // Enabled and the phase are separate: a failed start-up leaves the bridge enabled.
        EXPECT_TRUE(SdkBridge::Enabled());
        EXPECT_EQ(SdkBridge::State(), SdkPhase::Failed);
        auto errors = log->Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0].rfind(std::string("[VestraSdk] 取 VTSdkApi.getInstance() 异常（aar 没进包？）：") + cause, 0), 0u)
            << errors[0];
        EXPECT_EQ(errors[1], "[VestraSdk] VTSdkApi.getInstance() 返回 null，SDK 不可用。");
        EXPECT_FALSE(log->Contains("超时"));
        // The pump object exists even though start-up failed.
        EXPECT_NE(Engine::GameObject::Find("[SdkPump]"), nullptr);
    }
    std::optional<SdkLoginResult> result;
    Engine::StartRoutine(SdkBridge::LoginRoutine(5, [&](SdkLoginResult r) { result = r; }));
    // The callback must already have run inside StartRoutine, because no frame is stepped in
    // between.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Message, "SDK 未初始化（state=Failed）");
}

TEST_F(MissingSdkTest, CallsWithoutAnApiObjectDoNothing) {
    Engine::StartRoutine(SdkBridge::InitializeRoutine(30));
    // Start-up has just logged its errors; without this the check for an empty log could not hold.
    log->Clear();
    int logouts = 0;
    SdkBridge::OnLogoutEnd().Add([&](bool) { ++logouts; });
    Engine::Application::Reset();
    SdkBridge::Logout();
    SdkBridge::Exit();
    // Goes straight to the implementation instead of through the bridge, and must be just as
    // silent.
    VestraSdkImpl::Call("onLogin", {});
    EXPECT_EQ(logouts, 0);
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(MissingSdkTest, PayAndUpRoleFailInsideTheCallWhenTheBeansCannotBeMade) {
    // Sets the phase by hand, since a real login cannot succeed here and the calls below have to
    // get as far as making their beans.
    SdkBridgeTestAccess::MarkEnabled();
    SdkBridgeTestAccess::MarkLoggedIn(true);
    std::vector<SdkPayResult> pays;
    std::vector<bool> roles;
    SdkBridge::OnPayEnd().Add([&](const SdkPayResult& r) { pays.push_back(r); });
    SdkBridge::OnUpRoleEnd().Add([&](bool ok) { roles.push_back(ok); });
    SdkPayRequest request;
    request.ProductId = "gem60";
    request.ExtInfo = "order-7";
    SdkBridge::Pay(&request);
    // The result arrives before Pay returns. The assertion also protects the pays[0] reads that
    // follow.
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_FALSE(pays[0].Success);
    EXPECT_FALSE(pays[0].Cancel);
    // Neither success nor cancel is the third outcome, and Failed() reports it.
    EXPECT_TRUE(pays[0].Failed());
    // The product and the extra info come back from the request, so a listener can tell which
    // order failed.
    EXPECT_EQ(pays[0].ProductId, "gem60");
    EXPECT_EQ(pays[0].ExtInfo, "order-7");
    // value_or makes a missing message count as empty, so either one fails the check.
    EXPECT_FALSE(pays[0].Message.value_or("").empty());
    SdkRoleInfo role;
    role.RoleId = "r";
    role.RoleName = "n";
    role.ServerId = "s";
    SdkBridge::UpRole(SdkRoleEvent::Online, &role);
    EXPECT_EQ(roles, (std::vector<bool>{false}));
    auto errors = log->Messages(LogLevel::Error);
    // One error per call, in call order: Pay first, then UpRole.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("[VestraSdk] onPay 调用异常：", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("[VestraSdk] onUpRole 调用异常：", 0), 0u) << errors[1];
    EXPECT_FALSE(log->Contains("已发起"));
}

}  // namespace
