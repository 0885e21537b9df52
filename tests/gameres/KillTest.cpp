// A downloader process killed at random points must leave a cache in which the next
// initialisation, at the highest verification level, finds no corrupt entry, an accepted
// sequence that is never damaged or lost, and partial files that hold a start of their file (a
// large file is written in pieces by several connections).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "apps/gameres/CdnServer.h"
#include "platform/assets/FreshnessState.h"
#include "platform/assets/RawBytesAsset.h"
#include "tests/gameres/GameResFixture.h"
#include "tests/assets/TestSupport.h"

using namespace GameResTest;
using Assets::OperationStatus;
namespace fs = std::filesystem;

TEST_F(GameResFixture, KilledDownloadsLeaveNoCorruptCacheEntry) {
    AssetsTest::Files files;
    for (int i = 0; i < 24; ++i) files["small/" + std::to_string(i) + ".bin"] = std::string(150000 + i, static_cast<char>('a' + i % 26));
    for (int i = 0; i < 3; ++i) files["big/" + std::to_string(i) + ".bin"] = std::string(3 << 20, static_cast<char>('A' + i));
    std::string pieces(9 << 20, 0);  // fetched in pieces: every byte tells where it belongs
    for (size_t i = 0; i < pieces.size(); ++i) pieces[i] = static_cast<char>((i >> 12) * 31 + i % 251);
    files["pieces.bin"] = pieces;
    auto built = Build("v1", files);
    std::map<std::string, const std::string*> contentOfPart;  // "<cache key>.part" -> the file's bytes
    for (const auto& [path, content] : files)
        contentOfPart[built.manifest.Find("Assets/GameRes/" + path)->CacheKey() + ".part"] = &content;
    // A short delay per file request spreads the download over a second or so, so that the
    // kills land before, during and after transfers and commits.
    GameRes::CdnServer server(cdn.string(), {.delaySeconds = 0.03, .faultPattern = ".bin"});
    server.Start(0);

    const uint32_t seed = KillSeed(20240601);
    const int trials = KillTrials(10);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int completedRuns = 0;
    for (int trial = 0; trial < trials; ++trial) {
        // Drop about half of what earlier trials committed, so every trial has work to be killed in.
        if (fs::exists(CacheFiles()))
            for (const auto& entry : fs::directory_iterator(CacheFiles()))
                if (random() % 2) fs::remove(entry.path());
        // Odd trials flush to storage in batches before committing; even ones commit at once.
        std::vector<std::string> args{DOWNLOAD_CHILD_EXE, streamingAssets.string(), dataFolder.string(), server.BaseUrl()};
        if (trial % 2) args.push_back("sync");
        Child child(args, false);
        if (KillNearCommits()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 300)(random)));
            WaitForNewFinishedFile(CacheFiles(), std::chrono::seconds(2));
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 2000)(random)));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 600)(random)));
        }
        child.Signal(SIGKILL);
        if (child.Wait() == 0) ++completedRuns;

        Restart();
        auto remote = std::make_shared<AssetsTest::PrefixRemote>(std::vector<std::string>{server.BaseUrl()});
        auto init = Await(package->InitializeAsync(HostParameters(remote, Assets::FileVerifyLevel::High)));
        ASSERT_EQ(init->Status(), OperationStatus::Succeeded) << init->Error();
        EXPECT_EQ(init->RemovedFileCount(), 0) << "trial " << trial << ": a committed entry was corrupt";
        // Every partial file left, the one written in pieces included, holds a start of its file.
        for (const auto& entry : fs::directory_iterator(CacheFiles())) {
            const std::string name = entry.path().filename().string();
            if (!name.ends_with(".part")) continue;
            const auto content = contentOfPart.find(name);
            ASSERT_NE(content, contentOfPart.end()) << "trial " << trial << ": a partial file of no entry: " << name;
            const std::string part = AssetsTest::ReadText(entry.path());
            EXPECT_TRUE(part.size() <= content->second->size() && content->second->compare(0, part.size(), part) == 0)
                << "trial " << trial << ": the partial file " << name << " of " << part.size()
                << " bytes is not a start of its file";
        }
    }

    // The cache the kills left finishes normally, resuming what is there.
    Restart();
    auto remote = std::make_shared<AssetsTest::PrefixRemote>(std::vector<std::string>{server.BaseUrl()});
    Await(package->InitializeAsync(HostParameters(remote, Assets::FileVerifyLevel::High)));
    remote->SetVersion("v1");
    ASSERT_EQ(Await(package->LoadPackageManifestAsync("v1", 30))->Status(), OperationStatus::Succeeded);
    auto downloader = package->CreateResourceDownloader(4, 2);
    downloader->BeginDownload();
    Await(downloader, 60);
    ASSERT_EQ(downloader->Status(), OperationStatus::Succeeded) << downloader->Error();
    for (const auto& [path, content] : files) {
        auto handle = package->LoadAssetSync<Assets::RawBytesAsset>("Assets/GameRes/" + path);
        ASSERT_TRUE(handle->IsValid()) << handle->Error();
        EXPECT_TRUE(handle->GetAssetObject<Assets::RawBytesAsset>()->Text() == content) << path;
    }
    EXPECT_LT(completedRuns, trials) << "no kill landed before the end of a download";
}

// The same for updates that come as patches: kills while patches are applied leave no committed
// file that is wrong, and a later run finishes with the exact new bytes.
TEST_F(GameResFixture, KillsWhilePatchingLeaveNoBadFile) {
    AssetsTest::Files v1, v2;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "big/" + std::to_string(i) + ".bin";
        v1[name] = AssetsTest::RandomBytes(12 << 20, static_cast<uint32_t>(10 + i));
        v2[name] = v1[name];
        for (size_t at = 4096; at + 8192 < v2[name].size(); at += 1 << 20)
            v2[name].replace(at, 8192, AssetsTest::RandomBytes(8192, static_cast<uint32_t>(at + i)));
    }
    Build("v1", v1);
    const auto built = Build("v2", v2);
    for (const auto& entry : built.manifest.Entries()) ASSERT_EQ(entry.patches.size(), 1u) << entry.address;
    GameRes::CdnServer server(cdn.string(), {.delaySeconds = 0.02, .faultPattern = ".patch"});
    server.Start(0);
    auto remote = std::make_shared<AssetsTest::PrefixRemote>(std::vector<std::string>{server.BaseUrl()});

    // The cache at v1, kept aside so that every trial has patches to apply.
    Await(package->InitializeAsync(HostParameters(remote)));
    remote->SetVersion("v1");
    ASSERT_EQ(Await(package->LoadPackageManifestAsync("v1", 30))->Status(), OperationStatus::Succeeded);
    auto first = package->CreateResourceDownloader(4, 1);
    first->BeginDownload();
    ASSERT_EQ(Await(first, 60)->Status(), OperationStatus::Succeeded);
    Restart();
    const fs::path saved = temp / "v1-cache";
    fs::copy(CacheFiles(), saved);
    const fs::path filesFolder = CacheFiles();

    const uint32_t seed = KillSeed(20240602);
    const int trials = KillTrials(10);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int killedWhilePatching = 0;
    for (int trial = 0; trial < trials; ++trial) {
        for (const auto& entry : fs::directory_iterator(saved))
            fs::copy_file(entry.path(), CacheFiles() / entry.path().filename(), fs::copy_options::skip_existing);
        for (const auto& entry : built.manifest.Entries())
            if (random() % 2) fs::remove(CacheFiles() / entry.CacheKey());
        std::vector<std::string> args{DOWNLOAD_CHILD_EXE, streamingAssets.string(), dataFolder.string(), server.BaseUrl()};
        if (trial % 2) args.push_back("sync");
        Child child(args, false);
        // Killed a moment after a patch result starts to be written, when one is.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool patching = false;
        while (!patching && std::chrono::steady_clock::now() < until) {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(filesFolder, ec))
                patching = patching || entry.path().filename().string().ends_with(".patched.part");
            if (!patching) std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (patching && KillNearCommits()) {  // just after a patched result is committed
            WaitForNewFinishedFile(filesFolder, std::chrono::seconds(2));
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 2000)(random)));
        } else if (patching) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 15)(random)));
        }
        child.Signal(SIGKILL);
        child.Wait();
        killedWhilePatching += patching;

        Restart();
        auto init = Await(package->InitializeAsync(HostParameters(remote, Assets::FileVerifyLevel::High)));
        ASSERT_EQ(init->Status(), OperationStatus::Succeeded) << init->Error();
        EXPECT_EQ(init->RemovedFileCount(), 0) << "trial " << trial << ": a committed entry was wrong";
    }
    EXPECT_GE(killedWhilePatching, (trials + 1) / 2) << "most kills should land while a patch is applied";

    // What the kills left finishes normally.
    Restart();
    Await(package->InitializeAsync(HostParameters(remote, Assets::FileVerifyLevel::High)));
    remote->SetVersion("v2");
    ASSERT_EQ(Await(package->LoadPackageManifestAsync("v2", 30))->Status(), OperationStatus::Succeeded);
    auto last = package->CreateResourceDownloader(4, 1);
    last->BeginDownload();
    ASSERT_EQ(Await(last, 60)->Status(), OperationStatus::Succeeded) << last->Error();
    for (const auto& [path, content] : v2) {
        auto handle = package->LoadAssetSync<Assets::RawBytesAsset>("Assets/GameRes/" + path);
        ASSERT_TRUE(handle->IsValid()) << handle->Error();
        EXPECT_TRUE(handle->GetAssetObject<Assets::RawBytesAsset>()->Text() == content) << path;
    }
}

// The accepted sequence is written once the new version's manifest verified: a downloader killed
// at random points of the update (version request, manifest load, download) leaves it as it was
// or as the new record says, never damaged, and once written it outlives every later kill, so a
// CDN that then announces the older version is refused.
TEST_F(GameResFixture, TheAcceptedSequenceSurvivesKillsDuringTheUpdate) {
    Build("v1", {{"a.txt", "one"}});
    const std::string v1Record = AssetsTest::ReadText(cdn / "GameRes.record.json");
    AssetsTest::Files files;
    for (int i = 0; i < 8; ++i) files["f/" + std::to_string(i) + ".bin"] = std::string(100000 + i, static_cast<char>('k' + i));
    const auto v2 = Build("v2", files);
    // Every request waits a little, so the kills spread over all the steps of the update.
    GameRes::CdnFaults slow;
    slow.delaySeconds = 0.02;
    GameRes::CdnServer server(cdn.string(), slow);
    server.Start(0);
    const std::string freshness = Assets::FreshnessState::PathIn(dataFolder.string(), "GameRes");

    const uint32_t seed = KillSeed(20240615);
    const int trials = KillTrials(10);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int written = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        if (trial % 3 == 0) fs::remove_all(dataFolder);  // a fresh device: the first write is the one at risk
        const auto before = Assets::FreshnessState::Read(freshness, "GameRes");
        Child child({DOWNLOAD_CHILD_EXE, streamingAssets.string(), dataFolder.string(), server.BaseUrl()}, false);
        if (KillNearCommits()) {  // around the writes of the state and of the manifest
            WaitForNewFinishedFile(fs::path(freshness).parent_path(), std::chrono::seconds(1));
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(10, 400)(random)));
        }
        child.Signal(SIGKILL);
        child.Wait();
        std::optional<Assets::FreshnessState> after;
        ASSERT_NO_THROW(after = Assets::FreshnessState::Read(freshness, "GameRes")) << "never a damaged state";
        if (before) {
            EXPECT_TRUE(after && after->sequence == before->sequence) << "a written state outlives the kill";
        }
        if (after) {
            EXPECT_EQ(after->sequence, v2.sequence);
            EXPECT_EQ(after->version, "v2");
            ++written;
        }
    }
    EXPECT_GT(written, 0) << "no trial got as far as the manifest";

    // With the state written, a CDN that announces v1 again is refused.
    Child finish({DOWNLOAD_CHILD_EXE, streamingAssets.string(), dataFolder.string(), server.BaseUrl()}, false);
    ASSERT_EQ(finish.Wait(), 0);
    AssetsTest::WriteText(cdn / "GameRes.record.json", v1Record);
    Restart();
    auto remote = std::make_shared<AssetsTest::PrefixRemote>(std::vector<std::string>{server.BaseUrl()});
    ASSERT_EQ(Await(package->InitializeAsync(HostParameters(remote)))->Status(), OperationStatus::Succeeded);
    auto request = Await(package->RequestPackageVersionAsync(true, 30));
    EXPECT_EQ(request->Status(), OperationStatus::Failed);
    EXPECT_THAT(request->Error(), testing::HasSubstr("lower than the highest accepted sequence " + std::to_string(v2.sequence)));
}
