// A cache that stays honest and small: damaged entries are found, dropped, said and fetched again
// (files under the verify-before-use prefixes before they are ever used), and a completed update
// leaves only the version in use.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "platform/assets/RawBytesAsset.h"
#include "platform/engine/Log.h"
#include "tests/assets/PackageFixture.h"

using namespace AssetsTest;
using Assets::OperationStatus;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

const Files Content = {{"Assets/GameRes/hotfix/Game.Hotfix.so", std::string(3000, 'm')},
                       {"Assets/GameRes/config/lang.json", "{\"@NEWS\": \"v1\"}"},
                       {"Assets/GameRes/textures/logo.bin", std::string(4000, 't')}};

class CacheHealthTest : public PackageFixture {
protected:
    void SetUp() override {
        PackageFixture::SetUp();
        log = std::make_shared<Engine::CaptureSink>();
        Engine::Log::SetSinks({log});
        WriteBuiltin(streamingAssets, "", {});
        remote = std::make_shared<PrefixRemote>(std::vector<std::string>{FileUrl(cdn)});
    }
    void TearDown() override {
        PackageFixture::TearDown();
        Engine::Log::SetSinks({});
    }

    // Initialises at the lowest level (size only), activates `version` and downloads what is missing.
    void Boot(const std::string& version, std::vector<std::string> prefixes = {}) {
        Restart();
        auto params = HostParameters(remote);
        params.cacheFileSystem.verifyBeforeUsePrefixes = std::move(prefixes);
        ASSERT_EQ(Await(package->InitializeAsync(params))->Status(), OperationStatus::Succeeded);
        remote->SetVersion(version);
        auto load = Await(package->LoadPackageManifestAsync(version, 60));
        ASSERT_EQ(load->Status(), OperationStatus::Succeeded) << load->Error();
        downloaded.clear();
        auto downloader = package->CreateResourceDownloader(2, 0);
        for (const auto& entry : downloader->Files()) downloaded.insert(entry.address);
        downloader->BeginDownload();
        Await(downloader);
        ASSERT_EQ(downloader->Status(), OperationStatus::Succeeded) << downloader->Error();
    }

    // Flips one byte in the middle of a cached file: same size, so the size check passes.
    void Flip(const Assets::PackageManifest& manifest, const std::string& address) {
        const fs::path path = CacheFiles() / manifest.Find(address)->CacheKey();
        std::string bytes = ReadText(path);
        bytes[bytes.size() / 2] ^= 0x20;
        WriteText(path, bytes);
    }

    size_t Warnings(const std::string& part) const {
        size_t n = 0;
        for (const auto& message : log->Messages(Engine::LogLevel::Warning)) n += message.find(part) != std::string::npos;
        return n;
    }

    std::shared_ptr<Engine::CaptureSink> log;
    std::shared_ptr<PrefixRemote> remote;
    std::set<std::string> downloaded;
};

size_t CountFiles(const fs::path& folder) {
    if (!fs::exists(folder)) return 0;
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
    return n;
}

}  // namespace

TEST_F(CacheHealthTest, ADamagedCachedFileIsDroppedSaidAndFetchedAgain) {
    const auto manifest = WriteVersion(cdn, "v1", Content, TestKeys().privatePem);
    const std::vector<std::string> codeAndTexts = {"Assets/GameRes/hotfix/", "Assets/GameRes/config/"};
    struct Case {
        const char* label;
        std::string address;
        bool verifiedBeforeUse;  // under the prefixes: found when the download set is made
    } cases[] = {
        {"module", "Assets/GameRes/hotfix/Game.Hotfix.so", true},
        {"language file", "Assets/GameRes/config/lang.json", true},
        {"texture, found at load", "Assets/GameRes/textures/logo.bin", false},
    };
    for (const auto& c : cases) {
        fs::remove_all(dataFolder);
        Boot("v1", codeAndTexts);
        Flip(manifest, c.address);
        log->Clear();

        Boot("v1", codeAndTexts);  // the next boot
        if (c.verifiedBeforeUse) {
            EXPECT_EQ(downloaded, std::set<std::string>{c.address}) << c.label << ": downloaded again before any use";
        } else {
            EXPECT_TRUE(downloaded.empty()) << c.label;
            auto handle = package->LoadAssetSync<Assets::RawBytesAsset>(c.address);
            EXPECT_FALSE(handle->IsValid()) << c.label;
            EXPECT_THAT(handle->Error(), HasSubstr("failed its check")) << c.label;
            auto next = package->CreateResourceDownloader(2, 0);
            ASSERT_EQ(next->TotalDownloadCount(), 1) << c.label << ": the load reported it";
            EXPECT_EQ(next->Files()[0].address, c.address) << c.label;
            next->BeginDownload();
            ASSERT_EQ(Await(next)->Status(), OperationStatus::Succeeded) << c.label;
        }
        EXPECT_EQ(Warnings(c.address + ": the cached file "), 1u) << c.label;
        EXPECT_EQ(Warnings("SHA-256 "), 1u) << c.label << ": the warning gives the real reason";
        EXPECT_EQ(LoadText(*package, c.address), Content.at(c.address)) << c.label << ": whole again";
    }
}

TEST_F(CacheHealthTest, WithoutThePrefixesADamagedModulePassesTheCheapCheckUntilItLoads) {
    // The fault the prefixes exist for: the size check alone lets the flipped module through.
    const auto manifest = WriteVersion(cdn, "v1", Content, TestKeys().privatePem);
    Boot("v1");
    Flip(manifest, "Assets/GameRes/hotfix/Game.Hotfix.so");
    Boot("v1");
    EXPECT_TRUE(downloaded.empty());
    EXPECT_FALSE(package->LoadAssetSync<Assets::RawBytesAsset>("Assets/GameRes/hotfix/Game.Hotfix.so")->IsValid());
}

// Ten updates, each changing some files: after each one the cache holds exactly the files of the
// version in use (and its manifest), not the history of every version.
TEST_F(CacheHealthTest, ACompletedUpdateLeavesOnlyTheVersionInUse) {
    Files files = Content;
    for (int update = 1; update <= 10; ++update) {
        const std::string version = "v" + std::to_string(update);
        files["Assets/GameRes/config/lang.json"] = "{\"@NEWS\": \"" + version + "\"}";  // changes every time
        files["Assets/GameRes/textures/logo.bin"] = std::string(4000 + update % 3, 't');  // now and then
        const auto manifest = WriteVersion(cdn, version, files, TestKeys().privatePem);
        // An earlier version's file left half-downloaded is no longer wanted either.
        WriteText(dataFolder / "Packages/GameRes/temp" / (std::string(64, 'a') + "_99.part"), "aaa");
        Boot(version);

        std::set<std::string> wanted;
        for (const auto& entry : manifest.Entries()) wanted.insert(entry.CacheKey());
        std::set<std::string> cached;
        for (const auto& entry : fs::directory_iterator(CacheFiles())) cached.insert(entry.path().filename().string());
        EXPECT_EQ(cached, wanted) << version;
        EXPECT_EQ(CountFiles(dataFolder / "Packages/GameRes/temp"), 0u) << version;
        EXPECT_EQ(CountFiles(dataFolder / "Packages/GameRes/manifests"), 1u) << version;
        EXPECT_TRUE(fs::exists(dataFolder / "Packages/GameRes/manifests" / version)) << version;
        for (const auto& [address, content] : files) EXPECT_EQ(LoadText(*package, address), content) << version;
    }
}
