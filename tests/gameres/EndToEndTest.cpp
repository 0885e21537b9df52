// Build v1 and v2 with the tool, bring a device cache to v1, then update it to v2 through a real
// CDN (nginx) and through the tool's own server: only the changed files travel.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <map>
#include <set>

#include "apps/gameres/CdnServer.h"
#include "platform/engine/FrameLoop.h"
#include "platform/assets/RawBytesAsset.h"
#include "tests/gameres/GameResFixture.h"

using namespace GameResTest;
using Assets::OperationStatus;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Fills a buffer by formula rather than at random, so the expected bytes can be rebuilt whenever a
// loaded file is compared. The i / 7 term shifts the sequence every seven bytes: with seed 'a',
// index 0 gives 'a', and index 7 gives (217 + 1) % 97 = 24, which is 'y'. Values above 127 occur,
// so treat the result as raw bytes, not text.
std::string Pattern(size_t size, char seed) {
    std::string out(size, 0);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>(seed + (i * 31 + i / 7) % 97);
    return out;
}

// Keys are paths relative to the resource root; Load puts "Assets/GameRes/" in front of them. The
// number of entries matters: the first download and the files verified on the second start are
// both compared with V1.size(), here 6.
const AssetsTest::Files V1 = {
    {"hotfix/hotfix_list.txt", "Game.Hotfix.dll\n"},
    {"hotfix/Game.Hotfix.dll.bytes", Pattern(300000, 'a')},
    {"config/items.json", "{\"items\": [1, 2]}"},
    {"shaders/ShaderPreload.asset", R"({"type": "ShaderPreloadAsset", "shaders": ["Assets/GameRes/shaders/toon.shader"]})"},
    {"shaders/toon.shader", R"({"type": "Shader", "name": "Custom/Toon"})"},
    {"big/level1.bin", Pattern(2 << 20, 'b')},
};

// Edits a copy of V1, leaving three files untouched so the update has something it must not
// download again. One file is added and one removed, so V2 also has 6 entries, and a total alone
// could not tell the versions apart.
AssetsTest::Files V2() {
    auto files = V1;
    files["hotfix/Game.Hotfix.dll.bytes"] = Pattern(310000, 'c');  // changed
    files["config/items.json"] = "{\"items\": [1, 2, 3]}";           // changed
    files["config/new.json"] = "{}";                                  // added
    files.erase("big/level1.bin");                                    // removed
    return files;
}

// Drives whole app starts against a served CDN folder. Each update test supplies a base URL, and
// UpdateFromV1ToV2 does the rest: build, Start, Download, build again, Start again, then compare
// what was planned, loaded and written to disk.
class EndToEndTest : public GameResFixture {
protected:
    // One app start against `baseUrl`: initialise, ask the version, load its manifest, download.
    std::shared_ptr<Assets::ResourceDownloader> Start(const std::string& baseUrl, std::string& version) {
        // The remote starts without a version, because that is only known once the version request
        // answers; SetVersion must run before the manifest is loaded.
        auto remote = std::make_shared<AssetsTest::PrefixRemote>(std::vector<std::string>{baseUrl});
        Restart();
        auto init = Await(package->InitializeAsync(HostParameters(remote)));
        EXPECT_EQ(init->Status(), OperationStatus::Succeeded) << init->Error();
        lastVerified = init->VerifiedFileCount();
        auto request = Await(package->RequestPackageVersionAsync(true, 30));
        EXPECT_EQ(request->Status(), OperationStatus::Succeeded) << request->Error();
        version = request->PackageVersion();
        remote->SetVersion(version);
        auto manifest = Await(package->LoadPackageManifestAsync(version, 30));
        EXPECT_EQ(manifest->Status(), OperationStatus::Succeeded) << manifest->Error();
        // Returned before it begins, so the caller can check the planned files and count first.
        return package->CreateResourceDownloader(8, 3);
    }

    void Download(const std::shared_ptr<Assets::ResourceDownloader>& downloader) {
        std::vector<std::string> errors;
        // Attached before BeginDownload so that no early error is missed.
        downloader->AddErrorHandler([&](const Assets::DownloadError& e) { errors.push_back(e.fileName + ": " + e.error); });
        downloader->BeginDownload();
        Await(downloader, 60);
        EXPECT_EQ(downloader->Status(), OperationStatus::Succeeded) << downloader->Error();
        EXPECT_THAT(errors, testing::IsEmpty());
    }

    // A failed load comes back as its error in angle brackets, so a mismatch prints the reason and
    // the removed file can be checked by its message.
    std::string Load(const std::string& path) {
        auto handle = package->LoadAssetSync<Assets::RawBytesAsset>("Assets/GameRes/" + path);
        return handle->IsValid() ? std::string(handle->GetAssetObject<Assets::RawBytesAsset>()->Text())
                                 : "<" + handle->Error() + ">";
    }

    // Every file below `dir` with its size and modification time.
    static std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Listing(const fs::path& dir) {
        // Comparing two of these maps reveals files that were added, removed, resized or rewritten
        // with a new time.
        std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> out;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) out[e.path().string()] = {e.file_size(), e.last_write_time()};
        return out;
    }

    // The server behind `baseUrl` must already be running; both versions are built while it
    // serves. An ASSERT here leaves only this function, so the calling test carries on.
    void UpdateFromV1ToV2(const std::string& baseUrl) {
        const auto builtinBefore = Listing(streamingAssets);
        auto v1 = Build("v1", V1);
        std::string version;
        auto first = Start(baseUrl, version);
        EXPECT_EQ(version, "v1");
        EXPECT_EQ(first->TotalDownloadCount(), static_cast<int32_t>(V1.size()));
        Download(first);
        // Lets go of the first downloader before the second Start restarts the package.
        first.reset();

        auto v2 = Build("v2", V2());
        std::set<std::string> v1Keys, changed;
        for (const auto& e : v1.manifest.Entries()) v1Keys.insert(e.CacheKey());
        // Compares cache keys, not addresses: config/items.json keeps its address but gets a new
        // key, so it counts as changed, while toon.shader keeps its key and is skipped.
        for (const auto& e : v2.manifest.Entries())
            if (!v1Keys.count(e.CacheKey())) changed.insert(e.address);
        // The DLL, items.json and new.json. Without this check, the comparison of planned and
        // changed files could pass with both sets empty.
        ASSERT_EQ(changed.size(), 3u);

        auto second = Start(baseUrl, version);
        EXPECT_EQ(version, "v2");
        EXPECT_EQ(lastVerified, static_cast<int64_t>(V1.size())) << "the v1 cache survived the restart";
        std::set<std::string> planned;
        for (const auto& f : second->Files()) planned.insert(f.address);
        EXPECT_EQ(planned, changed) << "exactly the changed files";
        Download(second);

        for (const auto& [path, content] : V2()) EXPECT_EQ(Load(path), content) << path;
        EXPECT_THAT(Load("big/level1.bin"), HasSubstr("no such asset")) << "removed in v2";
        // A fresh downloader on the same package must find nothing left to fetch.
        EXPECT_EQ(package->CreateResourceDownloader(8, 3)->TotalDownloadCount(), 0);
        EXPECT_EQ(Listing(streamingAssets), builtinBefore) << "the packaged files folder is never written";
        // rfind with position 0 is a prefix test, and the trailing slash stops a sibling such as
        // Packages/GameRes2 from matching.
        for (const auto& [path, info] : Listing(dataFolder))
            EXPECT_EQ(path.rfind((dataFolder / "Packages/GameRes/").string(), 0), 0u) << "outside the cache: " << path;
    }

    // Set by each Start; after the second one it shows how many cached files initialisation
    // accepted.
    int64_t lastVerified = 0;
};

}  // namespace

TEST_F(EndToEndTest, UpdatesThroughNginx) {
    Nginx nginx(cdn.string(), (temp / "nginx").string());
    UpdateFromV1ToV2(nginx.BaseUrl());
}

TEST_F(EndToEndTest, UpdatesThroughTheToolsServer) {
    GameRes::CdnServer server(cdn.string());
    server.Start(0);
    UpdateFromV1ToV2(server.BaseUrl());
    // Stays false if no version request was logged, so the check after the loop catches a loop
    // that tested nothing.
    bool sawTimeValue = false;
    for (const auto& r : server.Requests())
        if (r.path == "/GameRes.version") {
            sawTimeValue = r.query.rfind("t=", 0) == 0;
            EXPECT_TRUE(sawTimeValue) << "the version request bypasses caches: " << r.query;
        }
    EXPECT_TRUE(sawTimeValue);
}

TEST_F(EndToEndTest, UpdatesThroughGameresServe) {
    // The folder must exist before the child serves it, since the first build comes later.
    fs::create_directories(cdn);
    Child serve({GAMERES_EXE, "serve", cdn.string(), "--port", "0"});
    // The child is given port 0 and reports the port it really uses as its first line of output,
    // needed to form the URL.
    const std::string port = serve.ReadLine();
    ASSERT_FALSE(port.empty());
    UpdateFromV1ToV2("http://127.0.0.1:" + port);
    serve.Signal(SIGTERM);
    // Exit code 0 means the child handled SIGTERM and ended normally instead of being killed by
    // it.
    EXPECT_EQ(serve.Wait(), 0);
}

TEST_F(EndToEndTest, TheNextRootIsTriedAfterAnHttpErrorOrAStall) {
    Build("v1", V1);
    GameRes::CdnServer good(cdn.string());
    good.Start(0);
    struct Case {
        const char* label;
        GameRes::CdnFaults faults;
    } cases[] = {
        {"HTTP 500", {.failShare = 1.0, .faultPattern = {}}},
        {"stalled", {.delaySeconds = 30, .faultPattern = {}}},
    };
    for (const auto& c : cases) {
        GameRes::CdnServer bad(cdn.string(), c.faults);
        bad.Start(0);
        // The faulty root comes first and both serve the same folder, so success has to come from
        // moving on to the second.
        auto remote = std::make_shared<AssetsTest::PrefixRemote>(std::vector<std::string>{bad.BaseUrl(), good.BaseUrl()});
        // Empties the cache so that the second case downloads everything again instead of reusing
        // the first case's files.
        fs::remove_all(dataFolder);
        Restart();
        auto params = HostParameters(remote);
        // Lets a stalled root be given up after about a second, well short of its 30 second delay.
        params.cacheFileSystem.speedFloorSeconds = 1;
        Await(package->InitializeAsync(params));
        auto request = Await(package->RequestPackageVersionAsync(true, 30));
        ASSERT_EQ(request->Status(), OperationStatus::Succeeded) << c.label << request->Error();
        EXPECT_EQ(request->PackageVersion(), "v1") << c.label;
        remote->SetVersion("v1");
        auto manifest = Await(package->LoadPackageManifestAsync("v1", 30));
        ASSERT_EQ(manifest->Status(), OperationStatus::Succeeded) << c.label << manifest->Error();
        auto downloader = package->CreateResourceDownloader(8, 0);
        // Download also expects no reported errors, so switching roots must not surface as a
        // failed file.
        Download(downloader);
        EXPECT_EQ(Load("config/items.json"), V1.at("config/items.json")) << c.label;
        EXPECT_FALSE(bad.Requests().empty()) << c.label << ": the first root was asked first";
    }
}

TEST_F(EndToEndTest, TheNextRootIsTriedAfterAConnectionError) {
    Build("v1", V1);
    GameRes::CdnServer server(cdn.string());
    server.Start(0);
    const std::string dead = "http://127.0.0.1:" + std::to_string(FreePort());
    // One root ends in a slash and the other does not, so joining paths has to work for both
    // forms.
    auto remote = std::make_shared<AssetsTest::PrefixRemote>(std::vector<std::string>{dead, server.BaseUrl() + "/"});
    Await(package->InitializeAsync(HostParameters(remote)));
    auto request = Await(package->RequestPackageVersionAsync(true, 30));
    ASSERT_EQ(request->Status(), OperationStatus::Succeeded) << request->Error();
    remote->SetVersion("v1");
    ASSERT_EQ(Await(package->LoadPackageManifestAsync("v1", 30))->Status(), OperationStatus::Succeeded);
    auto downloader = package->CreateResourceDownloader(8, 0);
    Download(downloader);
    EXPECT_EQ(Load("config/items.json"), V1.at("config/items.json"));
}
