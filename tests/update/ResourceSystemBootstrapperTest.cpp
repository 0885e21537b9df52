/*
 * Drives the static start-up of the resource system frame by frame and checks how it settles:
 * ready, failed, restarted or forgotten. A test first prepares a built-in version, a CDN or both,
 * then calls EnsureStarted or WaitUntilSettled, which creates a host object whose routine runs the
 * launcher and, if that succeeds, the update flow. The outcome is read from the static state of
 * the bootstrapper, launcher and flow. Counts of log lines show how often a stage ran, and counts
 * of root objects show how many hosts exist.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/World.h"
#include "tests/support/StepUntil.h"
#include "tests/update/FlowFixture.h"
#include "update/ResourceSystemBootstrapper.h"

namespace {

using Engine::LogLevel;
using Game::AOT::ResourceSystemBootstrapper;

// The two versions differ in the hotfix list alone, so a device holding v1 has exactly one changed
// file to fetch from a CDN that serves v2.
const UpdateTest::Files kV1 = {{"hotfix/hotfix_list.txt", "Game.Hotfix.dll\n"}};
const UpdateTest::Files kV2 = {{"hotfix/hotfix_list.txt", "Game.Hotfix.dll\nGame.Extra.dll\n"}};

// Counts hosts by object name among the world's roots. A host that is marked for destruction still
// counts until the frame ends, which is why the restart test steps once before it expects 0.
int HostObjects() {
    int n = 0;
    for (auto* root : Engine::World::Roots())
        if (root->Name() == "[ResourceSystem]") ++n;
    return n;
}

class ResourceSystemBootstrapperTest : public UpdateTest::FlowTestBase {
protected:
    // The screen is built after the base set-up and before any start-up runs.
    void SetUp() override {
        FlowTestBase::SetUp();
        BuildScreen();
    }
    // OnSettled is static and outlives the test, while the handlers capture locals of the test
    // body by reference. They are removed before the base tear-down so that nothing there can call
    // into dead locals.
    void TearDown() override {
        for (auto id : subscriptions) ResourceSystemBootstrapper::OnSettled().Unsubscribe(id);
        FlowTestBase::TearDown();
    }
    std::vector<Engine::SubscriptionId> subscriptions;
};

TEST_F(ResourceSystemBootstrapperTest, WaitCreatesTheHostAndEndsWhenSettled) {
    BuildVersion("v1", kV1);
    InstallBuiltin();
    EXPECT_FALSE(ResourceSystemBootstrapper::IsSettled());
    // -1 means not seen yet; the step predicate below relies on it to record only the first frame
    // in which the wait is over.
    int64_t settledFrame = -1, endedFrame = -1;
    subscriptions.push_back(ResourceSystemBootstrapper::OnSettled().Subscribe([&] { settledFrame = Engine::Time::FrameCount(); }));
    auto wait = Engine::StartRoutine(ResourceSystemBootstrapper::WaitUntilSettled());
    // Starting the wait is enough to create the host: no explicit EnsureStarted has been made at
    // this point.
    EXPECT_EQ(HostObjects(), 1);
    ResourceSystemBootstrapper::EnsureStarted();
    EXPECT_EQ(HostObjects(), 1) << "EnsureStarted twice: one host";
    ASSERT_TRUE(TestSupport::StepUntil([&] {
        if (!wait.IsRunning() && endedFrame < 0) endedFrame = Engine::Time::FrameCount();
        return !wait.IsRunning();
    }, 60));
    EXPECT_EQ(endedFrame, settledFrame) << "the wait ends in the frame the start-up settles";
    EXPECT_TRUE(ResourceSystemBootstrapper::IsReady());
    EXPECT_FALSE(ResourceSystemBootstrapper::IsFailed());
    EXPECT_EQ(ResourceSystemBootstrapper::Error(), "");
    EXPECT_TRUE(log->Has(LogLevel::Info, "[ResourceSystem] ready. 未配置 CDN，跳过资源更新（单机 / 编辑器模拟模式）。"));
    // Both the wait and the explicit EnsureStarted asked for a start-up, yet the launcher became
    // ready once.
    EXPECT_EQ(log->Count("[KestrelLauncher] ready."), 1u);

    // Already settled: the wait ends in its first step, and nothing runs again.
    auto again = Engine::StartRoutine(ResourceSystemBootstrapper::WaitUntilSettled());
    EXPECT_FALSE(again.IsRunning());
    EXPECT_EQ(HostObjects(), 1);
    // The host is expected to be the newest root, hence back(). It has to outlive scene changes
    // because the start-up spans them.
    EXPECT_TRUE(Engine::World::Roots().back()->SurvivesSceneLoad());
}

// The start-up begins in the step that asks for it, not at the host's first run a frame later:
// the boot waits for it, so every frame in between would be a frame more of boot.
TEST_F(ResourceSystemBootstrapperTest, TheStartUpBeginsInTheStepEnsureStartedIsCalled) {
    BuildVersion("v1", kV1);
    InstallBuiltin();
    const int64_t frame = Engine::Time::FrameCount();
    ResourceSystemBootstrapper::EnsureStarted();
    EXPECT_EQ(Engine::Time::FrameCount(), frame);
    // The frame counter has not moved, so this line can only come from a step made inside
    // EnsureStarted itself.
    EXPECT_EQ(log->Count("[KestrelLauncher] offline play mode"), 1u) << "the launcher's first step has run";
    ResourceSystemBootstrapper::EnsureStarted();
    ASSERT_TRUE(TestSupport::StepUntil([] { return ResourceSystemBootstrapper::IsSettled(); }, 60));
    EXPECT_EQ(log->Count("[KestrelLauncher] offline play mode"), 1u) << "one start-up, also after the host's first run";
    EXPECT_TRUE(ResourceSystemBootstrapper::IsReady());
}

// With no built-in version and nothing published, the launcher ends without a usable package. The
// bootstrapper then settles as failed, hands on the launcher's error unchanged and leaves the
// update flow out.
TEST_F(ResourceSystemBootstrapperTest, FailedLauncherSkipsTheFlow) {
    InstallKeyOnly();
    StartCdn();  // no version on the CDN
    LoadLaunchFileWithCdn();
    ASSERT_TRUE(Drive(ResourceSystemBootstrapper::WaitUntilSettled()));
    EXPECT_TRUE(ResourceSystemBootstrapper::IsFailed());
    EXPECT_FALSE(ResourceSystemBootstrapper::IsReady());
    EXPECT_EQ(ResourceSystemBootstrapper::Error(), Game::AOT::KestrelLauncher::LastError());
    EXPECT_FALSE(ResourceSystemBootstrapper::Error().empty());
    EXPECT_TRUE(log->Has(LogLevel::Error,
                         "[ResourceSystem] 资源系统启动失败：资源加载将回落到 BuiltinStore.Load / EditorStore。编辑器下靠 EditorStore "
                         "兜底还能跑，真机上这是致命错误。err=" +
                             ResourceSystemBootstrapper::Error()));
    EXPECT_EQ(log->Count("[BootTiming] 4/6"), 0u) << "the update flow never runs";
    // An empty summary is the second sign that the flow was not entered, as each run that ends
    // leaves a text there.
    EXPECT_EQ(Game::AOT::ResourceUpdateFlow::LastSummary(), "");
}

// Ready means that the package can be used, not that the update went well. A failed download
// therefore leaves the bootstrapper ready with an empty error, and the failure has to be read from
// ResourceUpdateFlow.
TEST_F(ResourceSystemBootstrapperTest, ReadyPackageWithFailedDownload) {
    BuildVersion("v1", kV1);
    InstallBuiltin();
    BuildVersion("v2", kV2);
    StartCdn();
    LoadLaunchFileWithCdn();
    ResourceSystemBootstrapper::EnsureStarted();
    // Corrupt the downloads once the manifest is in.
    bool faulted = false;
    ASSERT_TRUE(Drive(ResourceSystemBootstrapper::WaitUntilSettled(), [&] {
        // The faults wait for the launcher to be ready: set any earlier, they would damage the
        // version or manifest request and the launcher itself would fail. The flag makes the
        // switch happen once.
        if (!faulted && Game::AOT::KestrelLauncher::IsReady()) {
            GameRes::CdnFaults corrupt;
            corrupt.corruptByte = true;
            server->SetFaults(corrupt);
            faulted = true;
        }
    }));
    EXPECT_TRUE(ResourceSystemBootstrapper::IsReady());
    EXPECT_EQ(ResourceSystemBootstrapper::Error(), "");
    EXPECT_TRUE(Game::AOT::ResourceUpdateFlow::HasFatalFailure());
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the text
    // starts with this prefix. The cause that follows varies.
    EXPECT_EQ(Game::AOT::ResourceUpdateFlow::FailureReason().rfind("资源下载失败：", 0), 0u);
}

TEST_F(ResourceSystemBootstrapperTest, FailingSettleHandlerAndRestarts) {
    BuildVersion("v1", kV1);
    InstallBuiltin();
    int firstCalls = 0, secondCalls = 0;
    subscriptions.push_back(ResourceSystemBootstrapper::OnSettled().Subscribe([&] {
        // Throws on the first settling only, so the restarts below show that the handler stays
        // subscribed after its failure.
        if (++firstCalls == 1) throw std::runtime_error("settle handler broke");
    }));
    subscriptions.push_back(ResourceSystemBootstrapper::OnSettled().Subscribe([&] { ++secondCalls; }));

    ASSERT_TRUE(Drive(ResourceSystemBootstrapper::WaitUntilSettled()));
    EXPECT_TRUE(ResourceSystemBootstrapper::IsReady()) << "the state is settled before the handlers run";
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0) << "handlers after the failing one are skipped";
    EXPECT_EQ(log->Count("[ResourceSystem] OnSettled 回调失败: "), 1u);
    EXPECT_TRUE(log->Contains("settle handler broke"));

    // Three restarts: one settling, one call of each handler, per attempt.
    for (int attempt = 2; attempt <= 4; ++attempt) {
        ResourceSystemBootstrapper::Restart();
        EXPECT_FALSE(ResourceSystemBootstrapper::IsSettled());
        Engine::FrameLoop::Step();  // the old host is freed at the end of the frame
        EXPECT_EQ(HostObjects(), 0);
        ASSERT_TRUE(Drive(ResourceSystemBootstrapper::WaitUntilSettled()));
        EXPECT_TRUE(ResourceSystemBootstrapper::IsReady());
        // The second handler missed the first settling because the first one threw, so it stays
        // one behind: at attempt 2 the counts are 2 and 1, at attempt 4 they are 4 and 3.
        EXPECT_EQ(firstCalls, attempt);
        EXPECT_EQ(secondCalls, attempt - 1);
        EXPECT_EQ(HostObjects(), 1);
    }
    // Four settlings produced a single launcher initialisation; a restart repeats the part after
    // it.
    EXPECT_EQ(log->Count("[BootTiming] 1/6"), 1u) << "a ready launcher is not initialised again";
}

TEST_F(ResourceSystemBootstrapperTest, RestartAfterFailureRunsTheLauncherAgain) {
    InstallKeyOnly();
    StartCdn();
    LoadLaunchFileWithCdn();
    ASSERT_TRUE(Drive(ResourceSystemBootstrapper::WaitUntilSettled()));
    ASSERT_TRUE(ResourceSystemBootstrapper::IsFailed());
    // Published only after the failure, while the same server keeps running, so the second attempt
    // finds the version that the first one missed.
    BuildVersion("v1", kV1);
    ResourceSystemBootstrapper::Restart();
    ASSERT_TRUE(Drive(ResourceSystemBootstrapper::WaitUntilSettled()));
    EXPECT_TRUE(ResourceSystemBootstrapper::IsReady()) << ResourceSystemBootstrapper::Error();
    // One initialisation for the failed attempt and one for the restart: unlike a ready launcher,
    // a failed one is run again.
    EXPECT_EQ(log->Count("[BootTiming] 1/6"), 2u);
}

TEST_F(ResourceSystemBootstrapperTest, RestartWhileRunningAbandonsTheOldStartup) {
    BuildVersion("v1", kV1);
    InstallBuiltin();
    GameRes::CdnFaults slow;
    // The delay keeps the first start-up unfinished over the three frames stepped below; without
    // it the restart might meet one that has already settled.
    slow.delaySeconds = 0.3;
    StartCdn(slow);
    LoadLaunchFileWithCdn();
    ResourceSystemBootstrapper::EnsureStarted();
    Engine::FrameLoop::Step(3);  // the launcher now waits for the slow CDN
    ResourceSystemBootstrapper::Restart();
    // Clears the delay so that the new start-up is served at full speed.
    server->SetFaults({});
    ASSERT_TRUE(Drive(ResourceSystemBootstrapper::WaitUntilSettled()));
    EXPECT_TRUE(ResourceSystemBootstrapper::IsReady()) << ResourceSystemBootstrapper::Error();
    // A second ready line would mean that the abandoned start-up had gone on to settle as well.
    EXPECT_EQ(log->Count("[ResourceSystem] ready."), 1u);
}

TEST_F(ResourceSystemBootstrapperTest, ResetStaticsForgetsButDoesNotDestroyTheHost) {
    BuildVersion("v1", kV1);
    InstallBuiltin();
    GameRes::CdnFaults slow;
    slow.delaySeconds = 0.2;
    StartCdn(slow);
    LoadLaunchFileWithCdn();
    ResourceSystemBootstrapper::EnsureStarted();
    Engine::FrameLoop::Step(2);
    // Unlike Restart, this drops the static reference and state but leaves the host object and its
    // running routine alone.
    ResourceSystemBootstrapper::ResetStatics();
    EXPECT_EQ(HostObjects(), 1) << "not destroyed";
    EXPECT_FALSE(ResourceSystemBootstrapper::IsSettled());
    // The forgotten host finishes on its own but does not settle the new, idle state.
    TestSupport::StepUntil([] {
        return Game::AOT::KestrelLauncher::IsReady() && Game::AOT::ResourceUpdateFlow::LastSummary().size() > 0;
    }, 60);
    // Two more frames give the old host the chance to report its end, so a wrongly settled state
    // would show in the next check.
    Engine::FrameLoop::Step(2);
    EXPECT_FALSE(ResourceSystemBootstrapper::IsSettled());
    ResourceSystemBootstrapper::EnsureStarted();
    // The forgotten host still exists and the idle state knows nothing of it, so a second one is
    // created beside it.
    EXPECT_EQ(HostObjects(), 2);
}

}  // namespace
