// Hot-update code delivered with the resource package: a changed "Game.Hotfix" module in a new
// package version replaces the packaged baseline once it is on the device, and the baseline runs
// whenever the package cannot serve it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "boot/GameEntry.h"
#include "hotfix/HotfixLauncher.h"
#include "platform/engine/Application.h"
#include "platform/engine/Files.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneManager.h"
#include "tests/e2e/BootFixture.h"
#include "update/KestrelLauncher.h"
#include "update/ResourceUpdateFlow.h"

namespace E2E {
namespace {

using namespace Game::AOT;
using Bytes = HotfixLauncher::Bytes;

Bytes FileBytes(const fs::path& path) {
    const std::string text = ReadText(path);
    return Bytes(text.begin(), text.end());
}

class HotUpdateTest : public BootTest {
protected:
    // Baseline module v1 in the packaged files; built-in package v1 without code; the CDN's
    // current v2 carries module v2 at "Assets/GameRes/hotfix/Game.Hotfix.so".
    void PackageWithNewModule(const std::string& launchExtra = "", bool realCdn = false,
                              GameRes::CdnFaults faults = {}) {
        LayOutPackagedFiles(E2E_ENTRY_V1_PATH);
        BuildVersion("v1", {{"config/welcome.txt", "hello"}});
        InstallBuiltin();
        BuildVersion("v2", {{"config/welcome.txt", "hello"}, {"hotfix/Game.Hotfix.so", ReadText(E2E_ENTRY_V2_PATH)}});
        realCdn ? StartNginxCdn() : StartCdn(faults);
        WriteLaunchFile(launchExtra);
    }
    // The module as the packaged file reader serves it now (provider first, baseline second).
    std::optional<Bytes> ReadModule() {
        std::optional<Bytes> bytes;
        bool done = false;
        Engine::StartRoutine(HotfixLauncher::ReadPackagedFileBytes("Hotfix/Game.Hotfix.so", [&](std::optional<Bytes> b) {
            bytes = std::move(b);
            done = true;
        }));
        EXPECT_TRUE(Drive([&] { return done; }, 30));
        return bytes;
    }
};

TEST_F(HotUpdateTest, DownloadedModuleIsTheOneThatRuns) {
    PackageWithNewModule();
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);

    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "资源更新");
    EXPECT_TRUE(ResourceUpdateFlow::DownloadSucceeded());
    EXPECT_EQ(EntryLines(), (std::vector<std::string>{"[E2EEntry] created 2 stage=正在初始化... ",
                                                      "[E2EEntry] Initialize#1 2 stage=正在初始化运行环境...",
                                                      "[E2EEntry] RunStartupRoutine 2 stage=正在检查资源更新...",
                                                      "[E2EEntry] RunStartupRoutine done 2 stage=正在检查资源更新...",
                                                      "[E2EEntry] AfterSceneLoad 2 stage=正在进入游戏..."}));
    EXPECT_EQ(Count("[HotfixAssetProvider] 资源包内未找到 Game.Hotfix.so"), 0u);
    EXPECT_EQ(Engine::SceneManager::ActiveScene().name, "LoginScene");
    EXPECT_EQ(UnexpectedOnHappyPath(), std::vector<std::string>{});
    // The module ran from its checked cache file, mapped in place (not from a copy in memory).
    std::ifstream maps("/proc/self/maps");
    const std::string mapped{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
    EXPECT_NE(mapped.find(fs::canonical(Data()).string() + "/Packages/GameRes/files/"), std::string::npos);

    // The byte source serves the downloaded, verified module...
    EXPECT_EQ(ReadModule(), FileBytes(E2E_ENTRY_V2_PATH));
    // ...and, with the package no longer ready, the reader falls back to the packaged baseline.
    KestrelLauncher::ResetForTests();
    EXPECT_EQ(ReadModule(), FileBytes(E2E_ENTRY_V1_PATH));
}

// A module that arrives altered is never cached, so it never runs: the resource stage fails
// until the CDN serves the signed bytes.
TEST_F(HotUpdateTest, AlteredModuleOnTheCdnNeverRuns) {
    GameRes::CdnFaults corrupt;
    corrupt.corruptByte = true;
    corrupt.faultPattern = ".so";
    PackageWithNewModule("", false, corrupt);
    bool loadedBeforeFix = false;
    answer = [&](const ShownDialog& dialog) {
        if (dialog.title == "资源更新失败") {
            loadedBeforeFix = Count("[HotfixLauncher] 热更程序集已加载") > 0;
            server->SetFaults({});
        }
        return true;
    };
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);

    EXPECT_FALSE(loadedBeforeFix);
    EXPECT_EQ(Count("[GameEntry] 资源更新失败（第 1 次尝试）："), 1u);
    EXPECT_EQ(Count("[HotfixLauncher] 热更程序集已加载"), 1u);
    EXPECT_EQ(Count("[E2EEntry] AfterSceneLoad 2 "), 1u);
    EXPECT_EQ(ReadModule(), FileBytes(E2E_ENTRY_V2_PATH));
}

// The same update from a real static CDN (nginx), as the release pipeline publishes it.
TEST_F(HotUpdateTest, DownloadFromARealStaticCdnRunsTheNewModule) {
    PackageWithNewModule("", true);
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "资源更新");
    EXPECT_EQ(Count("[E2EEntry] AfterSceneLoad 2 "), 1u);
    EXPECT_EQ(Count("[E2EEntry] created 1"), 0u);
    EXPECT_EQ(ReadModule(), FileBytes(E2E_ENTRY_V2_PATH));
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
    EXPECT_EQ(UnexpectedOnHappyPath(), std::vector<std::string>{});
}

// One byte of the cached module flipped between boots (same size, so the cheap start-up check
// passes): the next boot checks the code at full strength, downloads it again and runs v2, never
// the packaged v1 with v2's resources.
TEST_F(HotUpdateTest, ADamagedCachedModuleIsDownloadedAgainAndTheNewCodeRuns) {
    PackageWithNewModule();
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);
    const size_t downloadLines = Count("资源下载完成：1 个文件");
    ASSERT_GE(downloadLines, 1u);
    const std::string key = KestrelLauncher::Package()->ActiveManifest()->Find("Assets/GameRes/hotfix/Game.Hotfix.so")->CacheKey();
    const fs::path cached = Data() / "Packages/GameRes/files" / key;
    std::string bytes = ReadText(cached);
    bytes[bytes.size() / 2] ^= 0x01;
    // The damaged copy replaces the file (as a damage between two runs would look to the next
    // one): the first boot's module is still mapped from the file in this process.
    Engine::Files::WriteAtomic(cached.string(), bytes, Engine::FileDurability::Unflushed);

    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);
    EXPECT_EQ(Count("[ResourcePackage] Assets/GameRes/hotfix/Game.Hotfix.so: the cached file "), 1u);
    EXPECT_EQ(Count("资源下载完成：1 个文件"), 2 * downloadLines) << "downloaded again in the second boot";
    EXPECT_EQ(Count("[E2EEntry] AfterSceneLoad 2 "), 2u);
    EXPECT_EQ(Count("[E2EEntry] created 1"), 0u) << "the baseline never ran";
    EXPECT_EQ(Count("[HotfixAssetProvider] 资源包内未找到 Game.Hotfix.so"), 0u);
    EXPECT_EQ(ReadModule(), FileBytes(E2E_ENTRY_V2_PATH));
}

// A CDN root that drips the module at 1 byte/s: under the speed floor each try fails within the
// floor's window and moves on. With a healthy second root the boot completes from there; with
// none the resource stage fails and the boot shows its retry dialog instead of waiting for days.
TEST_F(HotUpdateTest, ADrippingRootFailsWithinTheSpeedFloorAndTheNextRootDelivers) {
    KestrelLauncher::DownloadSpeedFloor() = {4096, 1};
    GameRes::CdnFaults drip;
    drip.faultPattern = ".so";
    drip.dripBytesPerSecond = 1;
    GameRes::CdnServer healthy(Cdn().string());
    healthy.Start(0);
    PackageWithNewModule("", false, drip);
    WriteLaunchFile("\"cdnUrls\": [\"" + cdnBase + "\", \"" + healthy.BaseUrl() + "\"]");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_EQ(Count("[GameEntry] 资源更新失败"), 0u);
    EXPECT_EQ(Count("[E2EEntry] AfterSceneLoad 2 "), 1u);

    // Only the dripping root: the stage fails, the dialog shows; fixed, the retry completes.
    TearDown();
    SetUp();
    KestrelLauncher::DownloadSpeedFloor() = {4096, 1};
    PackageWithNewModule("", false, drip);
    bool failedFirst = false;
    answer = [&](const ShownDialog& dialog) {
        if (dialog.title == "资源更新失败") {
            failedFirst = true;
            server->SetFaults({});
        }
        return true;
    };
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);
    EXPECT_TRUE(failedFirst);
    EXPECT_EQ(Count("[GameEntry] 资源更新失败（第 1 次尝试）："), 1u);
    EXPECT_GE(Count("too slow"), 1u) << "the reason names the floor";
    EXPECT_EQ(Count("[E2EEntry] AfterSceneLoad 2 "), 1u);
}

TEST_F(HotUpdateTest, DeclinedDownloadRunsThePackagedBaseline) {
    PackageWithNewModule("\"allowSkipResourceUpdate\": true");
    answer = [](const ShownDialog& dialog) { return dialog.title != "资源更新"; };
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);

    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "资源更新");
    EXPECT_FALSE(ResourceUpdateFlow::HasFatalFailure());
    // v2's module is named by the active manifest but not on the device: the baseline runs.
    EXPECT_EQ(Count("[HotfixAssetProvider] 资源包内未找到 Game.Hotfix.so，将回落包内 baseline。"), 1u);
    EXPECT_EQ(Count("[E2EEntry] AfterSceneLoad 1 "), 1u);
    EXPECT_EQ(Count("[E2EEntry] created 2"), 0u);
}


// Hostile CDN states met by a device that boots into v2: each boot ends at the login scene with
// v2's code, or at the retry dialog, and never runs the packaged v1 code against v2's manifest.
class HostileCdnTest : public HotUpdateTest {
protected:
    fs::path ModuleOnTheCdn() const {
        for (const auto& entry : fs::directory_iterator(Cdn() / "v2"))
            if (entry.path().extension() == ".so") return entry.path();
        ADD_FAILURE() << "no module in v2";
        return {};
    }
};

// A publish that copied the manifest but not yet every file: the download fails, the player is
// asked to retry, and once the upload finished the retry runs v2.
TEST_F(HostileCdnTest, HalfFinishedPublishAsksForARetryAndRunsTheNewCodeOnceComplete) {
    PackageWithNewModule();
    const fs::path module = ModuleOnTheCdn();
    const fs::path parked = root / "parked.so";
    fs::rename(module, parked);
    answer = [&](const ShownDialog& dialog) {
        if (dialog.title == "资源更新失败" && fs::exists(parked)) fs::rename(parked, module);
        return true;
    };
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);

    ASSERT_EQ(dialogs.size(), 3u) << "update, retry, update again";
    EXPECT_EQ(dialogs[0].title, "资源更新");
    EXPECT_EQ(dialogs[1].title, "资源更新失败");
    EXPECT_EQ(dialogs[1].content, "资源更新失败，请检查网络连接后重试。\n\n\n\n（重试 1/3）");
    EXPECT_EQ(dialogs[2].title, "资源更新");
    EXPECT_EQ(Count("[E2EEntry] created 1"), 0u) << "the baseline never ran";
    EXPECT_EQ(Count("[E2EEntry] AfterSceneLoad 2 "), 1u);
}

// The connection drops part-way through a file of v2 (one large enough to be downloaded through a
// part file, whatever the build's module size) on every try, and comes back: the failed stage is
// retried from the dialog, the transfer resumes from what arrived, and v2 runs.
TEST_F(HostileCdnTest, ConnectionDropsMidDownloadThenComesBack) {
    LayOutPackagedFiles(E2E_ENTRY_V1_PATH);
    BuildVersion("v1", {{"config/welcome.txt", "hello"}});
    InstallBuiltin();
    std::string blob(1 << 20, '\0');
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>((i * 131) >> 7);
    BuildVersion("v2", {{"config/welcome.txt", "hello"},
                        {"data/blob.bin", blob},
                        {"hotfix/Game.Hotfix.so", ReadText(E2E_ENTRY_V2_PATH)}});
    GameRes::CdnFaults cut;
    cut.cutAfterBytes = 4096;
    cut.faultPattern = ".bin";
    StartCdn(cut);
    WriteLaunchFile();
    answer = [&](const ShownDialog& dialog) {
        if (dialog.title == "资源更新失败") server->SetFaults({});
        return true;
    };
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);

    EXPECT_EQ(Count("[GameEntry] 资源更新失败（第 1 次尝试）："), 1u);
    const auto requests = server->Requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const GameRes::CdnRequest& r) {
        return r.path.ends_with(".bin") && !r.faulted && r.range.starts_with("bytes=") && !r.range.starts_with("bytes=0-");
    })) << "the retry resumed from the part already on the device";
    EXPECT_EQ(Count("[E2EEntry] created 1"), 0u);
    EXPECT_EQ(Count("[E2EEntry] AfterSceneLoad 2 "), 1u);
    EXPECT_EQ(ReadModule(), FileBytes(E2E_ENTRY_V2_PATH));
}

// After v2 was accepted, an edge serves v1's root files again (a stale cache): the device does not
// go back to v1, and the boot ends at the retry dialog rather than running old code.
TEST_F(HostileCdnTest, StaleEdgeAfterANewerVersionWasAcceptedNeverGoesBack) {
    LayOutPackagedFiles(E2E_ENTRY_V1_PATH);
    BuildVersion("v1", {{"config/welcome.txt", "hello"}});
    InstallBuiltin();
    const fs::path staleRoot = root / "stale-root";
    fs::create_directories(staleRoot);
    for (const auto& entry : fs::directory_iterator(Cdn()))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), staleRoot / entry.path().filename());
    BuildVersion("v2", {{"config/welcome.txt", "hello"}, {"hotfix/Game.Hotfix.so", ReadText(E2E_ENTRY_V2_PATH)}});
    StartCdn();
    WriteLaunchFile();
    ASSERT_TRUE(BootToRetirement()) << ::testing::PrintToString(shown);
    ASSERT_EQ(Count("[E2EEntry] AfterSceneLoad 2 "), 1u);

    for (const auto& entry : fs::directory_iterator(staleRoot))
        fs::copy_file(entry.path(), Cdn() / entry.path().filename(), fs::copy_options::overwrite_existing);
    // The next cold start: a new process has no package yet.
    KestrelLauncher::ResetForTests();
    dialogs.clear();
    Boot();
    ASSERT_TRUE(Drive([] { return Engine::Application::IsQuitRequested() || !GameEntry::Instance(); }));

    EXPECT_EQ(Count("[E2EEntry] created 1"), 0u) << "v1 never ran";
    EXPECT_EQ(Count("[E2EEntry] AfterSceneLoad 2 "), 1u);
    ASSERT_FALSE(dialogs.empty());
    for (const auto& dialog : dialogs) EXPECT_EQ(dialog.title, "资源更新失败");
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
}

}  // namespace
}  // namespace E2E
