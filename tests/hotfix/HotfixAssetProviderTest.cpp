// The resource-package byte source, on real packages built with the gameres library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hotfix/HotfixAssetProvider.h"
#include "hotfix/HotfixLauncher.h"
#include "platform/assets/ResourceDownloader.h"
#include "tests/update/PackageFixture.h"

namespace {

namespace fs = std::filesystem;
using Engine::LogLevel;
using Game::AOT::HotfixAssetProvider;

using Game::AOT::KestrelLauncher;

std::string AsText(const std::optional<std::vector<std::uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<nothing>");
}

// Downloads every file the package lacks.
Engine::Routine Download(std::shared_ptr<Assets::ResourceDownloader> downloader) {
    downloader->BeginDownload();
    co_await downloader;
}

class HotfixAssetProviderTest : public UpdateTest::PackageTestBase {
protected:
    // `files` are keyed by their full package address.
    void ReadyWith(const UpdateTest::Files& files) {
        BuildVersion("v1", files, "GameRes", "");
        InstallBuiltin();
        ASSERT_TRUE(RunLauncher());
        ASSERT_TRUE(KestrelLauncher::IsReady());
        log->Clear();
    }
    // A source over the launcher's package, as the boot makes it.
    static HotfixAssetProvider Source() { return HotfixAssetProvider(KestrelLauncher::Package()); }
    // Every file of the packaged files folder writable by its owner only (whatever the umask), or
    // by the group too.
    void SetPackagedModes(fs::perms perms) {
        for (const auto& entry : fs::recursive_directory_iterator(Streaming()))
            if (entry.is_regular_file()) fs::permissions(entry.path(), perms);
    }
};

std::string AsText(const std::optional<HotRuntime::ModuleFile>& file) {
    if (!file) return "<nothing>";
    const auto bytes = file->ReadAll();
    return std::string(bytes.begin(), bytes.end());
}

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
    SetPackagedModes(fs::perms(0644));
    for (const auto& c : cases) {
        log->Clear();
        EXPECT_EQ(AsText(Source().Read(c.relativePath)), c.bytes) << c.relativePath;
        if (c.infoLine.empty()) EXPECT_TRUE(log->Messages().empty()) << c.relativePath;
        else EXPECT_EQ(log->Messages(), std::vector<std::string>{c.infoLine}) << c.relativePath;
        // The file form finds the same file, logs the same line for a hit and nothing for a miss
        // (the reader then asks Read, which logs it).
        log->Clear();
        EXPECT_EQ(AsText(Source().OpenFile(c.relativePath)), c.bytes) << c.relativePath;
        if (c.infoLine.empty() || c.bytes == "<nothing>") EXPECT_TRUE(log->Messages().empty()) << c.relativePath;
        else EXPECT_EQ(log->Messages(), std::vector<std::string>{c.infoLine}) << c.relativePath;
    }
}

// A checked file that others than its owner may write is no module file: OpenFile leaves it to
// Read, whose copy in memory cannot change after its check.
TEST_F(HotfixAssetProviderTest, AFileOthersMayWriteIsServedAsBytesOnly) {
    ReadyWith({{"Assets/GameRes/hotfix/Game.Hotfix.so", "module"}});
    SetPackagedModes(fs::perms(0664));
    EXPECT_EQ(AsText(Source().OpenFile("Hotfix/Game.Hotfix.so")), "<nothing>");
    EXPECT_TRUE(log->Messages().empty());
    EXPECT_EQ(AsText(Source().Read("Hotfix/Game.Hotfix.so")), "module");
}

TEST_F(HotfixAssetProviderTest, PathsOutsideTheHotfixFolderAreNeverServed) {
    ReadyWith({{"Assets/GameRes/hotfix/x.dll", "x"}, {"Assets/GameRes/GameConfig/ResourceServerConfig.json", "{}"}});
    for (const char* path : {"", "hotfix/x.dll", "AotMetadata/x.dll", "GameConfig/ResourceServerConfig.json",
                             "Hotfix/../GameConfig/ResourceServerConfig.json", "Hotfix/./x.dll", "/Hotfix/x.dll"}) {
        EXPECT_FALSE(Source().Read(path).has_value()) << path;
    }
    EXPECT_TRUE(log->Messages().empty()) << "the package is not even asked";
}

TEST_F(HotfixAssetProviderTest, NothingWithoutAPackageOrFromOneALaterRunDestroyed) {
    EXPECT_FALSE(HotfixAssetProvider(nullptr).Read("Hotfix/hotfix_list.txt").has_value());
    ReadyWith({{"Assets/GameRes/hotfix/hotfix_list.txt", "list"}});
    const HotfixAssetProvider source = Source();
    ASSERT_EQ(AsText(source.Read("Hotfix/hotfix_list.txt")), "list");
    // A new run tears the package manager down first: the old package is invalid from then on.
    ASSERT_TRUE(RunLauncher() && KestrelLauncher::IsReady());
    KestrelLauncher::ResetForTests();
    log->Clear();
    EXPECT_FALSE(source.Read("Hotfix/hotfix_list.txt").has_value());
    EXPECT_FALSE(log->Contains("[HotfixAssetProvider]")) << "the package is not even asked";
}

TEST_F(HotfixAssetProviderTest, ALoadThatThrowsIsAMissWhoseReasonIsLogged) {
    // A host-mode package whose version request failed has no manifest: every load throws.
    InstallKeyOnly();
    StartCdn();
    LoadLaunchFileWithCdn();
    server->Stop();
    ASSERT_TRUE(RunLauncher());
    ASSERT_FALSE(KestrelLauncher::IsReady());
    log->Clear();
    EXPECT_FALSE(Source().Read("Hotfix/Game.Hotfix.dll.bytes").has_value());
    const auto warnings = log->Messages(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 4u) << "one per distinct candidate";
    EXPECT_EQ(warnings[0].rfind("[HotfixAssetProvider] 加载 Assets/GameRes/hotfix/Game.Hotfix.dll.bytes 失败: ", 0), 0u)
        << warnings[0];
    EXPECT_NE(warnings[0].find("no active manifest"), std::string::npos) << "the real reason: " << warnings[0];
    EXPECT_TRUE(log->Has(LogLevel::Info, "[HotfixAssetProvider] 资源包内未找到 Game.Hotfix.dll.bytes，将回落包内 baseline。"));

    // A candidate repeated (no suffix to strip, already lower case) is tried again but not logged again.
    log->Clear();
    EXPECT_FALSE(Source().Read("Hotfix/hotfix_list.txt").has_value());
    EXPECT_EQ(log->Messages(LogLevel::Warning).size(), 1u);
}

TEST_F(HotfixAssetProviderTest, ServesDownloadedCodeOverTheBaselineOnlyWhenVerified) {
    UpdateTest::WriteFile(Streaming() / "Hotfix" / "hotfix_list.txt", "baseline list");
    BuildVersion("v1", {{"ui/logo.txt", "v1"}});
    InstallBuiltin();
    BuildVersion("v2", {{"ui/logo.txt", "v1"}, {"hotfix/hotfix_list.txt", "downloaded list"}});
    StartCdn();
    LoadLaunchFileWithCdn();
    ASSERT_TRUE(RunLauncher());
    ASSERT_TRUE(KestrelLauncher::IsReady()) << KestrelLauncher::LastError();
    auto downloader = KestrelLauncher::Package()->CreateResourceDownloader(4, 1);
    ASSERT_EQ(downloader->TotalDownloadCount(), 1);
    ASSERT_TRUE(RunToEnd(Download(downloader)));
    ASSERT_EQ(downloader->Status(), Assets::OperationStatus::Succeeded) << downloader->Error();

    // Through the packaged file reader, as the hot-update launcher reads.
    Game::AOT::HotfixLauncher::DllBytesProvider = Source();
    std::optional<Game::AOT::HotfixLauncher::Bytes> read;
    auto readList = [&] {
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
            UpdateTest::WriteFile(entry.path(), "evil list!!!!!!");
            ++tampered;
        }
    }
    ASSERT_EQ(tampered, 1);
    readList();
    EXPECT_EQ(AsText(read), "baseline list");
}

}  // namespace
