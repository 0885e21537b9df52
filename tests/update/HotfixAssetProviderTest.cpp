/*
 * Checks how the hot-update code is looked up in the downloaded package before the copy shipped
 * with the app is used. A request such as Hotfix/x.dll is turned into package addresses that are
 * tried in turn, and an empty result tells the caller to fall back to the baseline. The package
 * answers only once KestrelLauncher is ready, so the tests run the launcher first, except where
 * its absence is the point. The last test joins all the parts: update flow, provider and the
 * HotfixLauncher reader that calls it through DllBytesProvider.
 */
#include <gtest/gtest.h>

#include <string>

#include "hotfix/HotfixAssetProvider.h"
#include "hotfix/HotfixLauncher.h"
#include "tests/update/FlowFixture.h"

namespace {

namespace fs = std::filesystem;
using Engine::LogLevel;
using Game::AOT::HotfixAssetProvider;

// Gives an absent result its own text, so that it cannot be confused with a file that was found
// but is empty.
std::string AsText(const std::optional<std::vector<std::uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<nothing>");
}

// Brings the launcher to ready from built-in files alone, with no CDN, so a lookup depends only on
// the addresses the test put into the package.
class HotfixAssetProviderTest : public UpdateTest::FlowTestBase {
protected:
    // `files` are keyed by their full package address.
    void ReadyWith(const UpdateTest::Files& files) {
        BuildVersion("v1", files, "GameRes", "");
        InstallBuiltin();
        ASSERT_TRUE(RunLauncher());
        ASSERT_TRUE(Game::AOT::KestrelLauncher::IsReady());
        // Drops the launcher's own lines, so that tests can compare the whole log with what the
        // provider wrote.
        log->Clear();
    }
};

TEST_F(HotfixAssetProviderTest, CandidateOrder) {
    ReadyWith({{"Assets/GameRes/hotfix/hotfix_list.txt", "list"},
               {"Assets/GameRes/hotfix/game.hotfix.dll", "lower, no suffix"},
               {"Assets/GameRes/hotfix/Mod.dll", "mixed, no suffix"},
               {"Assets/GameRes/hotfix/lower.dll.bytes", "lower, with suffix"},
               {"assets/gameres/hotfix/whole.dll", "whole address in lower case"},
               {"Assets/GameRes/hotfix/écran.dll", "non-ASCII lower case"},
               {"Assets/GameRes/hotfix/Exact.dll.bytes", "exact"}});
    struct Case {
        const char* relativePath;
        std::string bytes;
        std::string infoLine;  // empty: no line
    };
    // Game.Hotfix.dll.bytes is found as game.hotfix.dll, with both changes applied. Mod.dll.BYTES
    // shows that the suffix is recognised in any case while the rest of the name may keep its
    // capitals. Whole.dll is not found, because lowering applies to the file name and not to the
    // Assets/GameRes part, so the entry stored as assets/gameres/hotfix/whole.dll is never
    // reached.
    const Case cases[] = {
        {"Hotfix/hotfix_list.txt", "list", ""},
        {"Hotfix/Exact.dll.bytes", "exact", ""},
        {"Hotfix/Game.Hotfix.dll.bytes", "lower, no suffix",
         "[HotfixAssetProvider] 地址 Game.Hotfix.dll.bytes 未命中，由候选 \"Assets/GameRes/hotfix/game.hotfix.dll\" 取到。"},
        {"Hotfix/Lower.dll.bytes", "lower, with suffix",
         "[HotfixAssetProvider] 地址 Lower.dll.bytes 未命中，由候选 \"Assets/GameRes/hotfix/lower.dll.bytes\" 取到。"},
        {"Hotfix/Mod.dll.BYTES", "mixed, no suffix",
         "[HotfixAssetProvider] 地址 Mod.dll.BYTES 未命中，由候选 \"Assets/GameRes/hotfix/Mod.dll\" 取到。"},
        {"Hotfix/ÉCRAN.dll", "non-ASCII lower case",
         "[HotfixAssetProvider] 地址 ÉCRAN.dll 未命中，由候选 \"Assets/GameRes/hotfix/écran.dll\" 取到。"},
        {"Hotfix/Whole.dll", "<nothing>", "[HotfixAssetProvider] 资源包内未找到 Whole.dll，将回落包内 baseline。"},
        {"Hotfix/Missing.dll.bytes", "<nothing>", "[HotfixAssetProvider] 资源包内未找到 Missing.dll.bytes，将回落包内 baseline。"},
    };
    for (const auto& c : cases) {
        log->Clear();
        EXPECT_EQ(AsText(HotfixAssetProvider::Read(c.relativePath)), c.bytes) << c.relativePath;
        // Comparing the full list also proves that a fallback or a miss writes exactly one line,
        // not one for each address tried.
        if (c.infoLine.empty()) EXPECT_TRUE(log->Messages().empty()) << c.relativePath;
        else EXPECT_EQ(log->Messages(), std::vector<std::string>{c.infoLine}) << c.relativePath;
    }
}

// The package really holds x.dll and the settings file, so a path that was loosely mapped would
// return bytes. The Hotfix/ prefix must match in case and at the start, and "." or ".." segments
// are refused instead of resolved.
TEST_F(HotfixAssetProviderTest, PathsOutsideTheHotfixFolderAreNeverServed) {
    ReadyWith({{"Assets/GameRes/hotfix/x.dll", "x"}, {"Assets/GameRes/GameConfig/ResourceServerConfig.json", "{}"}});
    for (const char* path : {"", "hotfix/x.dll", "AotMetadata/x.dll", "GameConfig/ResourceServerConfig.json",
                             "Hotfix/../GameConfig/ResourceServerConfig.json", "Hotfix/./x.dll", "/Hotfix/x.dll"}) {
        EXPECT_FALSE(HotfixAssetProvider::Read(path).has_value()) << path;
    }
    // A miss inside the package would have logged a line, so an empty log shows that the path was
    // rejected before any lookup.
    EXPECT_TRUE(log->Messages().empty()) << "the package is not even asked";
}

// Covers both not-ready states: never run, and run against a CDN that has no version. In neither
// does the provider log, so a start without a package is not reported as a file that could not be
// found.
TEST_F(HotfixAssetProviderTest, NothingBeforeTheLauncherIsReadyOrAfterItFailed) {
    EXPECT_FALSE(HotfixAssetProvider::Read("Hotfix/hotfix_list.txt").has_value());
    InstallKeyOnly();
    StartCdn();
    LoadLaunchFileWithCdn();
    ASSERT_TRUE(RunLauncher());
    ASSERT_FALSE(Game::AOT::KestrelLauncher::IsReady());
    EXPECT_FALSE(HotfixAssetProvider::Read("Hotfix/hotfix_list.txt").has_value());
    EXPECT_FALSE(log->Contains("[HotfixAssetProvider]"));
}

// The list exists in two places with different text: the baseline in the streaming folder and the
// v2 package on the CDN. The built-in v1 lacks it, so reading "downloaded list" proves that the
// bytes came through the download.
TEST_F(HotfixAssetProviderTest, ServesDownloadedCodeOverTheBaselineOnlyWhenVerified) {
    BuildScreen();
    UpdateTest::WriteFile(Streaming() / "Hotfix" / "hotfix_list.txt", "baseline list");
    ReadyHostPackage({{"ui/logo.txt", "v1"}}, {{"ui/logo.txt", "v1"}, {"hotfix/hotfix_list.txt", "downloaded list"}});
    ASSERT_TRUE(Drive(Game::AOT::ResourceUpdateFlow::RunRoutine()));
    ASSERT_TRUE(Game::AOT::ResourceUpdateFlow::DownloadSucceeded()) << Game::AOT::ResourceUpdateFlow::FailureReason();

    // Through the packaged file reader, as the hot-update launcher reads.
    Game::AOT::HotfixLauncher::DllBytesProvider = &HotfixAssetProvider::Read;
    std::optional<Game::AOT::HotfixLauncher::Bytes> read;
    auto readList = [&] {
        // Cleared first, so that a read which never calls back cannot pass with the previous
        // result.
        read.reset();
        ASSERT_TRUE(RunToEnd(Game::AOT::HotfixLauncher::ReadPackagedFileBytes(
            "Hotfix/hotfix_list.txt", [&](std::optional<Game::AOT::HotfixLauncher::Bytes> b) { read = std::move(b); })));
    };
    readList();
    EXPECT_EQ(AsText(read), "downloaded list");

    // A cache file changed on the device after it was verified is not served: the baseline is.
    const fs::path files = Data() / "Packages" / "GameRes" / "files";
    int tampered = 0;
    for (const auto& entry : fs::directory_iterator(files)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), {});
        if (content == "downloaded list") {
            // Both texts are 15 bytes long, so a check of the file size alone would not notice the
            // change; the content itself has to be verified at read time.
            UpdateTest::WriteFile(entry.path(), "evil list!!!!!!");
            ++tampered;
        }
    }
    // Without exactly one changed file the next read would say nothing about verification.
    ASSERT_EQ(tampered, 1);
    readList();
    EXPECT_EQ(AsText(read), "baseline list");
}

}  // namespace
