/*
 * Runs the resource update flow against prepared packages and checks each way it can end, from
 * skipped to downloaded or failed. A test brings the launcher up offline or in host mode, runs the
 * flow to its end, then compares the flow's static flags and summary, the dialogs shown, the log
 * and the stored version. The app version check comes before the resource check, and a requested
 * quit does not stop the routine, so later stages can still be observed. The last tests use a
 * manual clock to bound how often progress is shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/assets/AssetPackageManager.h"
#include "platform/assets/RawBytesAsset.h"
#include "platform/engine/Application.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Time.h"
#include "tests/update/FlowFixture.h"
#include "update/ResourceUpdateFlow.h"

namespace {

namespace fs = std::filesystem;
using Engine::LogLevel;
using Game::AOT::ResourceUpdateFlow;

// Only ui/logo.txt differs between the versions, and "logo v2" is 7 bytes long. That is where the
// "1 file, 7 B" in the dialogs, logs and summaries below comes from.
const UpdateTest::Files kV1 = {{"hotfix/hotfix_list.txt", "Game.Hotfix.dll\n"}, {"ui/logo.txt", "logo v1"}};
const UpdateTest::Files kV2 = {{"hotfix/hotfix_list.txt", "Game.Hotfix.dll\n"}, {"ui/logo.txt", "logo v2"}};

// One row of the outcome table: the four flags the flow leaves behind and the beginning of its
// summary.
struct Outcome {
    bool wasSkipped, hasPendingUpdate, downloadSucceeded, hasFatalFailure;
    std::string summaryStart;
};

// Compares the flow's static state with a row after a run. It also keeps a rule that the row does
// not spell out: a fatal failure repeats the summary as its reason, and otherwise the reason is
// empty.
void ExpectOutcome(const Outcome& o, const char* label) {
    EXPECT_EQ(ResourceUpdateFlow::WasSkipped(), o.wasSkipped) << label;
    EXPECT_EQ(ResourceUpdateFlow::HasPendingUpdate(), o.hasPendingUpdate) << label;
    EXPECT_EQ(ResourceUpdateFlow::DownloadSucceeded(), o.downloadSucceeded) << label;
    EXPECT_EQ(ResourceUpdateFlow::HasFatalFailure(), o.hasFatalFailure) << label;
    // Compares the beginning only, since the rest can carry versions, sizes or error texts.
    EXPECT_EQ(ResourceUpdateFlow::LastSummary().rfind(o.summaryStart, 0), 0u) << label << ": " << ResourceUpdateFlow::LastSummary();
    if (o.hasFatalFailure) EXPECT_EQ(ResourceUpdateFlow::FailureReason(), ResourceUpdateFlow::LastSummary()) << label;
    else EXPECT_EQ(ResourceUpdateFlow::FailureReason(), "") << label;
}

// The version recorded on the device, or an empty string if none was. The flow writes it after a
// finished download or when nothing is left to download, so it tells whether a run counted as up
// to date.
std::string LastVersion() { return Engine::Preferences::GetString("ResourceUpdate.LastVersion", ""); }

class ResourceUpdateFlowTest : public UpdateTest::FlowTestBase {
protected:
    void SetUp() override {
        FlowTestBase::SetUp();
        BuildScreen();
    }
    // A failed ASSERT returns from this helper only; the test body goes on to its own checks.
    void RunFlow() { ASSERT_TRUE(Drive(ResourceUpdateFlow::RunRoutine())); }
    // The launcher ready offline from the built-in v1.
    void ReadyOffline(const std::string& launchFile) {
        BuildVersion("v1", kV1);
        InstallBuiltin();
        LoadLaunchFile(launchFile);
        ASSERT_TRUE(RunLauncher());
        ASSERT_TRUE(Game::AOT::KestrelLauncher::IsReady());
        // Drops the launcher's lines so that the counts and searches in a test see the flow's
        // output alone.
        log->Clear();
    }
};

// Rows of the outcome table -----------------------------------------------------------------

TEST_F(ResourceUpdateFlowTest, NoCdnPackageNotEmpty) {
    ReadyOffline("{}");
    RunFlow();
    ExpectOutcome({true, false, true, false, "未配置 CDN"}, "no CDN");
    EXPECT_TRUE(log->Has(LogLevel::Info, "[ResourceUpdate] 未配置 CDN，跳过资源更新（单机 / 编辑器模拟模式）。"));
    EXPECT_EQ(log->Count("[BootTiming] 4/6 FetchRemote(app_config.json)="), 1u);
    // No remote app configuration took effect, as there is no CDN to fetch one from.
    EXPECT_TRUE(log->Contains("ms 生效=False"));
    EXPECT_EQ(log->Count("[BootTiming] 5/6 CheckAppVersion="), 1u);
    // The app version is still checked without a CDN, but the flow ends before the download check,
    // so stage 6 is not logged.
    EXPECT_EQ(log->Count("[BootTiming] 6/6"), 0u);
    EXPECT_EQ(LastVersion(), "");
}

TEST_F(ResourceUpdateFlowTest, NoCdnEmptyPackage) {
    ReadyOffline(R"({"emptyPackage": true})");
    RunFlow();
    // The run is marked as skipped and fatal at once: there is nothing to update from and nothing
    // in the package to load. DownloadSucceeded stays true because no download was tried.
    ExpectOutcome({true, false, true, true, "空包但未配置 CDN"}, "empty package");
    EXPECT_TRUE(log->Has(LogLevel::Error, "[ResourceUpdate] 空包但未配置 CDN：包内无任何资源可加载，启动必然失败。"));
}

TEST_F(ResourceUpdateFlowTest, CdnButPackageNotInRemoteMode) {
    ReadyOffline("{}");
    // The configuration is swapped after the launcher has come up offline. That gives the
    // otherwise rare mix of a configured CDN and a package that is not in host mode.
    Game::AOT::ResourceServerConfigData withCdn;
    withCdn.cdnUrls = {"http://127.0.0.1:1"};
    withCdn.allowRemoteOverride = false;
    Game::AOT::ResourceServerConfig::ResetForTests(withCdn);
    RunFlow();
    ExpectOutcome({true, false, true, false, "非 HostPlayMode"}, "offline package");
    // The version comparison runs even though the download is skipped, and its result is appended
    // to the summary.
    EXPECT_EQ(ResourceUpdateFlow::LastSummary(), "非 HostPlayMode，跳过资源下载（编辑器模拟 / 单机包）。 版本验证已执行：remote=v1 local=v1");
}

TEST_F(ResourceUpdateFlowTest, PackageInvalid) {
    ReadyHostPackage(kV1, kV1);
    // The launcher was ready with this package, so destroying it now makes the flow meet a package
    // that has since become invalid.
    Assets::AssetPackageManager::Destroy();
    RunFlow();
    // DownloadSucceeded is true here despite the fatal failure. It turns false only when a
    // download was tried and failed, so a caller has to look at HasFatalFailure.
    ExpectOutcome({false, false, true, true, "资源包不可用"}, "invalid package");
    EXPECT_TRUE(log->Has(LogLevel::Error, "[ResourceUpdate] 资源包不可用（Package 为空或已失效），无法检查资源更新。"));
}

TEST_F(ResourceUpdateFlowTest, DownloaderNotCreated) {
    // A host-mode package whose version request failed is valid but has no manifest: the
    // downloader cannot be created, and that is a fatal failure of the flow, not "up to date".
    InstallKeyOnly();
    Game::AOT::ResourceServerConfigData unreachable;
    unreachable.cdnUrls = {"http://127.0.0.1:1"};
    unreachable.allowRemoteOverride = false;
    Game::AOT::ResourceServerConfig::ResetForTests(unreachable);
    ASSERT_TRUE(RunLauncher());
    // These three checks pin the state the test depends on: not ready, in host mode, and with a
    // package that is still valid. In any other state the flow would end in a different row.
    ASSERT_FALSE(Game::AOT::KestrelLauncher::IsReady());
    ASSERT_TRUE(Game::AOT::KestrelLauncher::IsHostMode());
    ASSERT_TRUE(Game::AOT::KestrelLauncher::Package() && Game::AOT::KestrelLauncher::Package()->IsValid());
    log->Clear();
    RunFlow();
    ExpectOutcome({false, false, true, true, "创建资源下载器失败："}, "downloader");
    // The reason must be longer than its fixed prefix, so the underlying error has been appended.
    EXPECT_GT(ResourceUpdateFlow::FailureReason().size(), std::string("创建资源下载器失败：").size());
    EXPECT_EQ(LastVersion(), "");
}

TEST_F(ResourceUpdateFlowTest, NothingToDownload) {
    // The first file set is what the device starts with and the second is what the CDN serves;
    // with both the same there is nothing to fetch.
    ReadyHostPackage(kV1, kV1);
    RunFlow();
    ExpectOutcome({false, false, true, false, "资源已是最新（version="}, "up to date");
    EXPECT_EQ(ResourceUpdateFlow::LastSummary(), "资源已是最新（version=v1），无需下载。");
    EXPECT_TRUE(dialogs.empty());
    // An up-to-date device records the version as well, without any download.
    EXPECT_EQ(LastVersion(), "v1");
    // The line shows the recorded version from before this run, hence "first time" although v1 is
    // stored by the end.
    EXPECT_TRUE(log->Has(LogLevel::Info, "[ResourceUpdate] 版本验证：remote=v1 local=v1 lastDownloaded=(首次)"));
    EXPECT_TRUE(log->Contains("ms 待下载=0 个 / 0 B"));
}

TEST_F(ResourceUpdateFlowTest, DeclinedWithSkipAllowed) {
    ReadyHostPackage(kV1, kV2, R"("allowSkipResourceUpdate": true)");
    answer = [](const UpdateTest::ShownDialog&) { return false; };
    RunFlow();
    // Declining is not a failure: the update stays pending, DownloadSucceeded keeps its true value
    // and the game may go on.
    ExpectOutcome({false, true, true, false, "用户选择稍后更新"}, "later");
    ASSERT_EQ(dialogs.size(), 1u) << LogText();
    EXPECT_EQ(dialogs[0].title, "资源更新");
    EXPECT_EQ(dialogs[0].content, "检测到新版本 v2\n更新内容 1 项，约 7 B。\n是否现在下载更新？");
    EXPECT_EQ(dialogs[0].confirm, "立即更新");
    EXPECT_EQ(dialogs[0].cancel, "稍后");
    EXPECT_TRUE(log->Has(LogLevel::Warning, "[ResourceUpdate] 用户选择稍后更新，本次跳过下载（资源可能不完整，仅测试环境应出现）。"));
    EXPECT_TRUE(log->Has(LogLevel::Info, "[ResourceUpdate] 检测到待下载资源：1 个文件，7 B"));
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
    // Nothing is recorded after a refusal, so v2 is not taken for installed at the next start.
    EXPECT_EQ(LastVersion(), "");
}

// The same refusal without the skip permission: the cancel button now offers to quit, and choosing
// it requests the quit.
TEST_F(ResourceUpdateFlowTest, DeclinedWithoutSkipRequestsQuit) {
    ReadyHostPackage(kV1, kV2);
    answer = [](const UpdateTest::ShownDialog&) { return false; };
    RunFlow();
    // The flags equal those of the permitted skip. The summary and the quit request are what tell
    // the two cases apart.
    ExpectOutcome({false, true, true, false, "用户放弃更新"}, "quit");
    ASSERT_EQ(dialogs.size(), 1u) << LogText();
    EXPECT_EQ(dialogs[0].cancel, "退出");
    EXPECT_TRUE(log->Has(LogLevel::Warning, "[ResourceUpdate] 用户放弃更新，退出游戏。"));
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
}

// Two runs on one device: the first downloads the changed file and records v2, the second finds
// nothing left to do.
TEST_F(ResourceUpdateFlowTest, DownloadedThenUpToDate) {
    ReadyHostPackage(kV1, kV2);
    RunFlow();
    ExpectOutcome({false, true, true, false, "资源下载完成："}, "downloaded");
    EXPECT_EQ(ResourceUpdateFlow::LastSummary(), "资源下载完成：1 个文件，7 B（version=v2）");
    EXPECT_EQ(LastVersion(), "v2");
    EXPECT_EQ(log->Count("[BootTiming] 下载阶段总耗时="), 1u);
    EXPECT_TRUE(log->Contains("ms（上面 1~6 项都属于「检查」，不含本行）"));
    // At least two texts: the opening one at 0% with the total size, and the closing one at 100%.
    ASSERT_GE(progressTexts.size(), 2u);
    EXPECT_NE(std::find(progressTexts.begin(), progressTexts.end(), "正在下载资源 0%（0/1 项，共 7 B）"), progressTexts.end());
    EXPECT_EQ(progressTexts.back(), "正在下载资源 100%（1/1 项，7 B / 7 B）");
    EXPECT_FLOAT_EQ(screen.fill->FillAmount(), 1.0f);
    auto handle = Game::AOT::KestrelLauncher::Package()->LoadAssetSync<Assets::RawBytesAsset>("Assets/GameRes/ui/logo.txt");
    ASSERT_TRUE(handle->IsValid()) << handle->Error();
    // Loading the file through the package proves that the new content is in use, not merely that
    // the flow reported success.
    EXPECT_EQ(handle->GetAssetObject<Assets::RawBytesAsset>()->Text(), "logo v2");

    // The next start finds everything on the device and names the recorded version.
    log->Clear();
    dialogs.clear();
    RunFlow();
    ExpectOutcome({false, false, true, false, "资源已是最新（version=v2）"}, "second run");
    EXPECT_TRUE(dialogs.empty());
    // The record made by the first run is now shown in place of the "first time" note.
    EXPECT_TRUE(log->Has(LogLevel::Info, "[ResourceUpdate] 版本验证：remote=v2 local=v2 lastDownloaded=v2"));
}

TEST_F(ResourceUpdateFlowTest, DownloadFailedNamesTheLastFileError) {
    ReadyHostPackage(kV1, kV2);
    GameRes::CdnFaults corrupt;
    // The file arrives with wrong content instead of not at all, so the failure comes from
    // checking the data rather than from the connection.
    corrupt.corruptByte = true;
    server->SetFaults(corrupt);
    RunFlow();
    ExpectOutcome({false, true, false, true, "资源下载失败："}, "failed");
    const auto warnings = log->Messages(LogLevel::Warning);
    std::string lastFileError;
    // Several single-file failures may be logged, and each match overwrites the one before, so the
    // text of the last remains. The failure reason has to name that one.
    for (const auto& w : warnings)
        if (w.rfind("[ResourceUpdate] 下载失败(单文件)： ", 0) == 0)
            lastFileError = w.substr(std::string("[ResourceUpdate] 下载失败(单文件)： ").size());
    ASSERT_FALSE(lastFileError.empty());
    EXPECT_NE(lastFileError.find(" -> "), std::string::npos);
    EXPECT_EQ(ResourceUpdateFlow::FailureReason(), "资源下载失败：" + lastFileError);
    // A failed download must not record v2, or the next start would report a version the device
    // does not have.
    EXPECT_EQ(LastVersion(), "");
}

// Other cases ---------------------------------------------------------------------------------

TEST_F(ResourceUpdateFlowTest, EmptyPackageIgnoresSkipPermission) {
    ReadyHostPackage(kV1, kV2, R"("allowSkipResourceUpdate": true, "emptyPackage": true)");
    answer = [](const UpdateTest::ShownDialog&) { return false; };
    RunFlow();
    ASSERT_EQ(dialogs.size(), 1u) << LogText();
    EXPECT_EQ(dialogs[0].cancel, "退出");
    EXPECT_TRUE(log->Has(LogLevel::Warning,
                         "[ResourceUpdate] 本包为空包，allowSkipResourceUpdate 被忽略：跳过下载将无任何资源可加载。"));
    ExpectOutcome({false, true, true, false, "用户放弃更新"}, "empty package, declined");
}

// Without a boot component the flow has nobody to ask and takes every question as declined. The
// update is then given up, but no quit is requested, since that too goes through the component.
TEST_F(ResourceUpdateFlowTest, WithoutBootComponentEveryQuestionIsDeclined) {
    Engine::GameObject::Destroy(*screen.root);
    ReadyHostPackage(kV1, kV2);
    RunFlow();
    EXPECT_TRUE(log->Has(LogLevel::Warning, "[ResourceUpdate] 启动 UI 不可用，弹窗自动按「取消」处理：资源更新"));
    ExpectOutcome({false, true, true, false, "用户放弃更新"}, "no boot component");
    EXPECT_FALSE(Engine::Application::IsQuitRequested()) << "no boot component to request the quit";
}

// Here the boot component exists and only its dialog widgets are missing. It declines the question
// itself and, unlike in the case without a component, can still pass on the quit request.
TEST_F(ResourceUpdateFlowTest, WithoutDialogUiTheDownloadIsDeclinedAndTheQuitRequested) {
    Engine::GameObject::Destroy(*screen.root);
    Engine::GameObject::Destroy(*screen.ui);
    BuildScreen({.dialog = false});
    ReadyHostPackage(kV1, kV2);
    RunFlow();
    EXPECT_TRUE(log->Has(LogLevel::Error,
                         "[GameEntry] 弹窗 UI 引用未配置，跳过弹窗：资源更新 / 检测到新版本 v2\n更新内容 1 项，约 7 B。\n是否现在下载更新？"));
    ExpectOutcome({false, true, true, false, "用户放弃更新"}, "no dialog UI");
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
}

TEST_F(ResourceUpdateFlowTest, ForcedUpdateOpensTheStoreRequestsQuitAndGoesOn) {
    Engine::Application::SetVersion("1.0.0");
    std::vector<std::string> opened;
    // Records the addresses instead of opening them on the machine that runs the tests.
    Engine::Application::SetOpenUrlHandler([&](const std::string& url) { opened.push_back(url); });
    // The app is 1.0.0 and the minimum 2.0, so the version is too low; forceUpdate removes the
    // choice to continue.
    ReadyHostPackage(kV1, kV1, R"("minAppVersion": "2.0", "forceUpdate": true, "appStoreUrl": "market://details?id=x")");
    RunFlow();
    ASSERT_EQ(dialogs.size(), 1u) << LogText();
    EXPECT_EQ(dialogs[0].title, "版本过低");
    EXPECT_EQ(dialogs[0].content, "当前客户端版本过低，\n请更新到 2.0 或更高版本后再进入游戏。");
    EXPECT_EQ(dialogs[0].confirm, "前往更新");
    // A forced update has a single button, as there is nothing to decline.
    EXPECT_FALSE(dialogs[0].cancelShown);
    EXPECT_TRUE(log->Has(LogLevel::Warning, "[ResourceUpdate] 客户端版本过低：当前 1.0.0 < 最低 2.0，allowSkip=False"));
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=x"});
    EXPECT_TRUE(log->Has(LogLevel::Warning, "[ResourceUpdate] 强制更新：不放行当前版本，退出游戏。"));
    // The quit is only requested. The routine keeps running, which is why the resource check below
    // still reaches its own outcome.
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
    EXPECT_EQ(log->Count("[BootTiming] 5/6 CheckAppVersion="), 1u);
    ExpectOutcome({false, false, true, false, "资源已是最新"}, "the download check still runs");
}

// A boot screen that is not the boot component: it records what the flow asks of it and answers
// every dialog with `answer` at once.
Engine::Routine AnswerAtOnce(Game::AOT::IBootScreen::Decision onDecision, bool answer) {
    if (onDecision) onDecision(answer);
    co_return;
}

// Keeps the calls in the order they arrive, each as a kind and, where there is one, its title or
// message. The progress fraction and the other dialog texts are dropped.
struct RecordingScreen final : Game::AOT::IBootScreen {
    std::vector<std::string> calls;
    bool answer = true;
    void SetProgress(float, const std::string& message) override { calls.push_back("progress " + message); }
    Engine::Routine ShowDialogRoutine(std::string title, std::string, std::string, std::string,
                                      Decision onDecision) override {
        calls.push_back("dialog " + title);
        return AnswerAtOnce(std::move(onDecision), answer);
    }
    void OpenAppStore() override { calls.push_back("store"); }
    void RequestQuit() override { calls.push_back("quit"); }
};

TEST_F(ResourceUpdateFlowTest, TheFlowTalksOnlyToTheScreenItsSourceFinds) {
    Engine::Application::SetVersion("1.0.0");
    // An outdated app and a changed file together take one run through both dialogs, the store,
    // the quit request and the progress display.
    ReadyHostPackage(kV1, kV2, R"("minAppVersion": "2.0", "forceUpdate": true)");
    RecordingScreen recording;
    ResourceUpdateFlow::BootScreenSource = [&]() -> Game::AOT::IBootScreen* { return &recording; };
    RunFlow();
    // Guards the indexed access below: four calls before the download and at least one progress
    // text.
    ASSERT_GE(recording.calls.size(), 5u) << LogText();
    // The order matters: the store opens before the quit is requested, and the resource question
    // comes only after the version stage is over.
    EXPECT_EQ(std::vector<std::string>(recording.calls.begin(), recording.calls.begin() + 4),
              (std::vector<std::string>{"dialog 版本过低", "store", "quit", "dialog 资源更新"}));
    EXPECT_EQ(recording.calls[4].rfind("progress 正在下载资源 0%", 0), 0u) << recording.calls[4];
    EXPECT_TRUE(dialogs.empty()) << "the boot component's own screen was not asked";
    EXPECT_TRUE(ResourceUpdateFlow::DownloadSucceeded());

    // A source that finds no screen: every question is answered false, nothing else is asked.
    ResourceUpdateFlow::BootScreenSource = [] { return static_cast<Game::AOT::IBootScreen*>(nullptr); };
    recording.calls.clear();
    // The first run has already downloaded v2, so the version question is the only one left to
    // ask.
    RunFlow();
    EXPECT_TRUE(recording.calls.empty());
    EXPECT_TRUE(log->Has(LogLevel::Warning, "[ResourceUpdate] 启动 UI 不可用，弹窗自动按「取消」处理：版本过低"));
}

TEST_F(ResourceUpdateFlowTest, SkippableOldVersionWithRemoteNotice) {
    Engine::Application::SetVersion("1.0.0");
    // The remote file supplies the minimum version and the notice, as the launch options below set
    // neither. It has to be on the CDN before the flow fetches it.
    UpdateTest::WriteFile(Cdn() / "app_config.json", R"({"minAppVersion": "1.5", "updateNotice": "新版本已上线"})");
    std::vector<std::string> opened;
    Engine::Application::SetOpenUrlHandler([&](const std::string& url) { opened.push_back(url); });
    ReadyHostPackage(kV1, kV1, R"("appStoreUrl": "https://store.example/app")");
    answer = [](const UpdateTest::ShownDialog&) { return false; };
    RunFlow();
    ASSERT_EQ(dialogs.size(), 1u) << LogText();
    // The notice from the CDN replaces the built-in text about the outdated version.
    EXPECT_EQ(dialogs[0].content, "新版本已上线");
    EXPECT_EQ(dialogs[0].cancel, "稍后");
    EXPECT_TRUE(log->Contains("ms 生效=True"));
    // 1.0.0 is below 1.5, but without forceUpdate the player may go on, so the cancel button reads
    // "later" and a refusal neither opens the store nor quits.
    EXPECT_TRUE(log->Has(LogLevel::Warning, "[ResourceUpdate] 客户端版本过低：当前 1.0.0 < 最低 1.5，allowSkip=True"));
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
    ExpectOutcome({false, false, true, false, "资源已是最新"}, "goes on");
}

TEST_F(ResourceUpdateFlowTest, UnwritablePreferenceOnlyWarns) {
    ReadyHostPackage(kV1, kV1);
    // Creating a folder below the preference file's path makes that path itself a folder, so
    // saving to it fails. The outcome must stay the same, since the record is only informative
    // here.
    fs::create_directories(fs::path(Engine::Preferences::FilePath()) / "blocked");
    RunFlow();
    ExpectOutcome({false, false, true, false, "资源已是最新"}, "unwritable");
    bool warned = false;
    for (const auto& w : log->Messages(LogLevel::Warning))
        if (w.rfind("[ResourceUpdate] 记录资源版本失败: ", 0) == 0) warned = true;
    EXPECT_TRUE(warned);
}

// Progress throttling -------------------------------------------------------------------------

UpdateTest::Files ManyFiles(const std::string& tag, int count) {
    UpdateTest::Files files;
    for (int i = 0; i < count; ++i) files["bulk/f" + std::to_string(i) + ".txt"] = tag + std::to_string(i);
    return files;
}

// Counts the texts reported by a running download. The opening text also starts with this prefix
// but contains the word for the total, so it is left out.
size_t DownloadUpdates(const std::vector<std::string>& texts) {
    size_t n = 0;
    for (const auto& t : texts)
        if (t.rfind("正在下载资源 ", 0) == 0 && t.find("共") == std::string::npos) ++n;
    return n;
}

TEST_F(ResourceUpdateFlowTest, ProgressWithAStoppedClockShowsTheFirstAndTheLastOnly) {
    ReadyHostPackage(ManyFiles("a", 240), ManyFiles("b", 240));
    // The clock stands still: every notification after the first falls inside the interval,
    // except the one that reaches the total count.
    Engine::Time::UseManualClock();
    RunFlow();
    ASSERT_TRUE(ResourceUpdateFlow::DownloadSucceeded()) << ResourceUpdateFlow::FailureReason();
    // The final notification must get through even with the clock stopped, so at least one update
    // is seen. A first one may come before it, which makes two the upper bound.
    EXPECT_GE(DownloadUpdates(progressTexts), 1u);
    EXPECT_LE(DownloadUpdates(progressTexts), 2u);
    EXPECT_NE(progressTexts.back().find("100%（240/240 项，"), std::string::npos) << progressTexts.back();
}

TEST_F(ResourceUpdateFlowTest, ProgressWithAMovingClock) {
    ReadyHostPackage(ManyFiles("a", 240), ManyFiles("c", 240));
    Engine::Time::UseManualClock();
    const double start = Engine::Time::RealtimeSinceStartup();
    // Advances the clock by 5 ms each time the drive loop calls back, so time passes only as the
    // routine is driven.
    ASSERT_TRUE(Drive(ResourceUpdateFlow::RunRoutine(), [] { Engine::Time::Advance(0.005); }));
    ASSERT_TRUE(ResourceUpdateFlow::DownloadSucceeded()) << ResourceUpdateFlow::FailureReason();
    const double elapsed = Engine::Time::RealtimeSinceStartup() - start;
    const size_t updates = DownloadUpdates(progressTexts);
    // At most one update per 0.1 s, plus two for the first and the last, which do not wait for the
    // interval. A download of 1 s may thus show up to 1 / 0.1 + 2 = 12.
    EXPECT_LE(static_cast<double>(updates), elapsed / 0.1 + 2) << "elapsed " << elapsed << " s";
    EXPECT_GE(updates, 3u) << "the bar moves during a download of many frames";
    EXPECT_NE(progressTexts.back().find("100%（240/240 项，"), std::string::npos) << progressTexts.back();
}

}  // namespace
