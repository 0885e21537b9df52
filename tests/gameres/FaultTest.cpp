// Faults of the CDN and of its content: cut connections, corrupted bytes, server errors, missing
// files, stalls, tampered manifests and manifests that try to escape the cache folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "apps/gameres/CdnServer.h"
#include "platform/engine/FrameLoop.h"
#include "platform/assets/RawBytesAsset.h"
#include "platform/assets/detail/DownloadJob.h"
#include "platform/assets/detail/Http.h"
#include "tests/gameres/GameResFixture.h"
#include "tests/support/StepUntil.h"

using namespace GameResTest;
using Assets::OperationStatus;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// The files of v1, which most tests here serve. Their number and sizes are part of the checks: one
// failing file reads as "1 of 3 files failed", and the size 600000 is searched for in the manifest
// text and in length errors. The sizes also fall on both sides of a rule: a cut leaves a partial
// file of big.bin but none of other.bin.
const AssetsTest::Files Content = {
    {"big.bin", Noise(600000, 1)},
    {"small.txt", "small"},
    {"other.bin", Noise(70000, 2)},
};

// Serves v1 from a local CDN and lets a test choose what goes wrong with it. A test takes a file's
// published name from Entry, arms a fault for that name with Ready, runs Download, then judges by
// the outcome, the server's request log (RequestsFor) and the cache folder. Restart keeps the
// server and its log, so request positions go on counting across simulated runs until Serve starts
// a new server.
class FaultTest : public ServedFixture {
protected:
    void SetUp() override {
        ServedFixture::SetUp();
        built = Build("v1", Content);
    }

    // Returns a copy, so tests may keep it in a const reference. The path must be one of v1's
    // files, because the result of Find is dereferenced without a check.
    Assets::ManifestEntry Entry(const std::string& path) const {
        return *built.manifest.Find("Assets/GameRes/" + path);
    }

    using ServedFixture::Ready;
    // v1, with a transfer that brings nothing for `stallTimeout` seconds failing.
    void Ready(GameRes::CdnFaults faults, int stallTimeout = 5) {
        auto params = HostParameters(remote);
        params.cacheFileSystem.speedFloorSeconds = stallTimeout;
        // Three arguments select the base class's Ready, which the using declaration above keeps
        // visible beside this overload.
        Ready("v1", std::move(faults), params);
    }

    // The fault cases vary the retries more than the transfers at once.
    DownloadOutcome Download(int retryCount, int concurrency = 4) {
        // The order differs from the base class: retries come first here, transfers at once come
        // first there. Both are int, so a swapped call would still compile.
        return ServedFixture::Download(concurrency, retryCount, 60);
    }

    std::vector<GameRes::CdnRequest> RequestsFor(const std::string& fileName) const {
        std::vector<GameRes::CdnRequest> out;
        // The leading slash makes the whole last path segment match, so a name that is only the
        // tail of a longer one is not counted.
        for (const auto& r : server->Requests())
            if (r.path.ends_with("/" + fileName)) out.push_back(r);
        return out;
    }

    bool Loads(const std::string& path) {
        // True only if the asset loads and its bytes equal the source in Content. It therefore
        // serves v1's files alone: Content.at throws for any other path.
        auto handle = package->LoadAssetSync<Assets::RawBytesAsset>("Assets/GameRes/" + path);
        return handle->IsValid() && handle->GetAssetObject<Assets::RawBytesAsset>()->Text() == Content.at(path);
    }

    GameRes::BuildResult built;
};

}  // namespace

TEST_F(FaultTest, ACutConnectionIsResumedWithARangeRequest) {
    const auto& big = Entry("big.bin");
    // A faultLimit of 1 spends the fault on the first request, so the retry meets a working
    // server. The first try brings 200000 of the 600000 bytes, and the second has to ask from byte
    // 200000 on.
    Ready({.cutAfterBytes = 200000, .faultLimit = 1, .faultPattern = big.fileName});
    auto outcome = Download(2);
    ASSERT_EQ(outcome.status, OperationStatus::Succeeded) << outcome.error;
    auto requests = RequestsFor(big.fileName);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].range, "");
    EXPECT_EQ(requests[1].range, "bytes=200000-") << "resumed, not restarted";
    EXPECT_EQ(requests[1].status, 206);
    EXPECT_TRUE(Loads("big.bin"));
}

TEST_F(FaultTest, APartialFileLeftByAnEarlierRunIsResumed) {
    const auto& big = Entry("big.bin");
    Ready({.cutAfterBytes = 250000, .faultLimit = 1, .faultPattern = big.fileName});
    // With no retries the one cut ends the download, so the partial file is still there to be
    // measured instead of being resumed within the same run.
    auto cut = Download(0);
    EXPECT_EQ(cut.status, OperationStatus::Failed);
    EXPECT_EQ(fs::file_size(CacheFiles() / (big.CacheKey() + ".part")), 250000u);

    // The restart keeps the data folder and with it the partial file. The server's log also goes
    // on, which is why the resumed request is requests[1] below.
    Restart();
    Ready({});
    ASSERT_EQ(Download(0).status, OperationStatus::Succeeded);
    auto requests = RequestsFor(big.fileName);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].range, "bytes=250000-");
    EXPECT_TRUE(Loads("big.bin"));
}

// Small files are written into unnamed files: a cut leaves nothing of them on disk, and the next
// run fetches them whole. A partial file an earlier run left (named) is still resumed.
TEST_F(FaultTest, ACutSmallFileLeavesNothingButAnEarlierPartialFileIsResumed) {
    const auto& other = Entry("other.bin");
    const fs::path part = CacheFiles() / (other.CacheKey() + ".part");
    // Cuts a 70000-byte file after 30000 bytes. Unlike big.bin in the test above, this one must
    // leave no partial file under a name.
    Ready({.cutAfterBytes = 30000, .faultLimit = 1, .faultPattern = other.fileName});
    EXPECT_EQ(Download(0).status, OperationStatus::Failed);
    for (const auto& entry : fs::directory_iterator(CacheFiles()))
        EXPECT_NE(entry.path().extension(), ".part") << "left behind: " << entry.path();
    EXPECT_FALSE(fs::exists(CacheFiles() / other.CacheKey()));

    Restart();
    Ready({});
    ASSERT_EQ(Download(0).status, OperationStatus::Succeeded);
    EXPECT_TRUE(Loads("other.bin"));

    // With the committed file gone it has to be downloaded again. The first 30000 bytes are then
    // put under the partial file's name, standing for what an earlier run left, and must be true
    // bytes of the file or the finished hash would not match.
    fs::remove(CacheFiles() / other.CacheKey());
    AssetsTest::WriteText(part, Content.at("other.bin").substr(0, 30000));
    Restart();
    Ready({});
    ASSERT_EQ(Download(0).status, OperationStatus::Succeeded);
    auto requests = RequestsFor(other.fileName);
    // One request for each of the three downloads: the cut one, the whole one after it and the
    // resumed one.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].range, "") << "fetched whole after the cut";
    EXPECT_EQ(requests[2].range, "bytes=30000-") << "the earlier run's partial file resumed";
    EXPECT_TRUE(Loads("other.bin"));
    EXPECT_FALSE(fs::exists(part));
}

TEST_F(FaultTest, APartialFileTheServerCannotResumeIsStartedOver) {
    // The CDN copy is shorter than the manifest says, so the range asked for lies beyond it.
    const auto& big = Entry("big.bin");
    const fs::path part = CacheFiles() / (big.CacheKey() + ".part");
    // The planted 250000 bytes are correct, so only the server's short copy stands in the way of
    // the resume.
    AssetsTest::WriteText(part, Content.at("big.bin").substr(0, 250000));
    const std::string original = AssetsTest::ReadText(cdn / "v1" / big.fileName);
    AssetsTest::WriteText(cdn / "v1" / big.fileName, original.substr(0, 1000));
    Ready({});
    // One retry gives two tries. The first asks from byte 250000 of a 1000-byte copy and is
    // refused, the second asks for the whole file and gets 1000 bytes of the expected 600000, so
    // the download still fails.
    auto outcome = Download(1);
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    auto requests = RequestsFor(big.fileName);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].range, "bytes=250000-");
    EXPECT_EQ(requests[1].range, "") << "the second try starts over";
    // The planted bytes must not survive the fresh start, so at most the 1000 bytes of the short
    // copy may be left. Since file_size throws for a missing path, the partial file has to exist
    // here.
    EXPECT_LE(fs::file_size(part), 1000u);

    AssetsTest::WriteText(cdn / "v1" / big.fileName, original);  // the CDN is repaired
    ASSERT_EQ(Download(0).status, OperationStatus::Succeeded);
    EXPECT_TRUE(Loads("big.bin"));
}

TEST_F(FaultTest, FilesThatCannotBeHadRaiseOnePerFileErrorNamingTheFile) {
    // One way for a single file to fail. The table leaves faultPattern empty because the published
    // name is known only from the built manifest, and the loop fills it in.
    struct Case {
        const char* label;
        std::string path;
        GameRes::CdnFaults faults;
        bool removeFromCdn;
        const char* error;
        size_t requests;  // 1 + retryCount tries of the one address
    } cases[] = {
        {"corrupted byte", "other.bin", {.corruptByte = true, .faultPattern = {}}, false, "SHA-256 mismatch", 3},
        {"server error", "small.txt", {.failShare = 1.0, .faultPattern = {}}, false, "HTTP 500", 3},
        {"missing on the CDN", "small.txt", {}, true, "HTTP 404", 3},
    };
    for (auto& c : cases) {
        const auto entry = Entry(c.path);
        c.faults.faultPattern = entry.fileName;
        // Each case starts from an empty cache. Otherwise the files fetched by the case before
        // would need no request, and the checks on what arrives would prove nothing.
        fs::remove_all(dataFolder);
        Restart();
        // Only the one file is moved away and the manifest still lists it, so Ready succeeds and
        // the 404 shows up in the download itself.
        if (c.removeFromCdn) fs::rename(cdn / "v1" / entry.fileName, temp / "moved");
        Ready(c.faults);
        auto outcome = Download(2);
        // Put back before the checks, so the CDN folder is complete again whatever they find.
        if (c.removeFromCdn) fs::rename(temp / "moved", cdn / "v1" / entry.fileName);

        EXPECT_EQ(outcome.status, OperationStatus::Failed) << c.label;
        EXPECT_THAT(outcome.error, HasSubstr(entry.fileName)) << c.label;
        EXPECT_THAT(outcome.error, HasSubstr("1 of 3 files failed")) << c.label;
        // Three failed tries still raise a single error: it is reported once per file when its
        // retries are used up, not once per try.
        ASSERT_EQ(outcome.fileErrors.size(), 1u) << c.label;
        EXPECT_EQ(outcome.fileErrors[0].fileName, entry.fileName) << c.label;
        EXPECT_THAT(outcome.fileErrors[0].error, HasSubstr(c.error)) << c.label;
        EXPECT_THAT(outcome.fileErrors[0].error, HasSubstr(server->BaseUrl())) << c.label;
        EXPECT_EQ(RequestsFor(entry.fileName).size(), c.requests) << c.label;
        // The corrupted byte is the telling case: all of the file's bytes arrive, and only the
        // hash check keeps them from being committed.
        EXPECT_FALSE(fs::exists(CacheFiles() / entry.CacheKey())) << c.label << ": nothing unverified is committed";
        EXPECT_FALSE(package->IsAssetAvailable("Assets/GameRes/" + c.path)) << c.label;
        for (const auto& [path, content] : Content) {
            if (path == c.path) continue;
            EXPECT_TRUE(Loads(path)) << c.label << ": " << path << " still arrives";
        }
        // Serve also makes a new remote for the new server's address, which the next round's Ready
        // hands to the package.
        Serve();  // a fresh request log
    }
}

// A worker links each verified small file while its next request is out. Whatever comes next (a
// file that fails, a stall ended by a cancel), every file verified before is committed and counted.
TEST_F(FaultTest, OneWorkerCommitsEachVerifiedFileWhateverFollows) {
    // A first run without faults, with one transfer at a time, shows in which order the worker
    // takes the files. The runs below fail the last of them, so that every other file comes before
    // the failure.
    Ready({});
    ASSERT_EQ(Download(0, 1).status, OperationStatus::Succeeded);
    std::vector<std::string> order;  // the one worker's order of files
    // The log also holds the manifest's requests. They match no content file and are passed over.
    for (const auto& r : server->Requests())
        for (const auto& [path, content] : Content)
            if (r.path.ends_with("/" + Entry(path).fileName)) order.push_back(path);
    ASSERT_EQ(order.size(), Content.size());
    const auto& last = Entry(order.back());

    fs::remove_all(dataFolder);
    Restart();
    fs::rename(cdn / "v1" / last.fileName, temp / "moved");
    Ready({});
    // Uses the downloader directly, because the Download helper returns only the outcome and the
    // count of finished files is needed below.
    auto failing = package->CreateResourceDownloader(1, 0);
    failing->BeginDownload();
    Await(failing, 60);
    fs::rename(temp / "moved", cdn / "v1" / last.fileName);
    EXPECT_EQ(failing->Status(), OperationStatus::Failed);
    EXPECT_THAT(failing->Error(), HasSubstr("1 of 3 files failed"));
    EXPECT_EQ(failing->CurrentDownloadCount(), static_cast<int32_t>(order.size() - 1)) << "counted before the end";
    // Writing the bound as i + 1 < size leaves out the last file, the one made to fail.
    for (size_t i = 0; i + 1 < order.size(); ++i) EXPECT_TRUE(Loads(order[i])) << order[i] << ", before the failed file";

    fs::remove_all(dataFolder);
    Restart();
    Ready({.delaySeconds = 30, .faultPattern = last.fileName});
    // The log still holds the two runs above, so the wait below has to look for growth, not for a
    // first request.
    const size_t asked = RequestsFor(last.fileName).size();  // by the runs above
    auto downloader = package->CreateResourceDownloader(1, 0);
    downloader->BeginDownload();
    // Once the last file's request is seen, the worker has been through all the others. The cancel
    // then falls into the stall, with the file before it possibly verified but not yet linked.
    ASSERT_TRUE(TestSupport::StepUntil([&] { return RequestsFor(last.fileName).size() > asked; }, 20));
    downloader->CancelDownload();
    // Ten seconds is far less than the 30-second stall, so the cancel has to end the transfer
    // instead of waiting for the answer.
    Await(downloader, 10);
    EXPECT_EQ(downloader->Status(), OperationStatus::Failed);
    for (size_t i = 0; i + 1 < order.size(); ++i) EXPECT_TRUE(Loads(order[i])) << order[i] << ", before the cancel";
    EXPECT_FALSE(package->IsAssetAvailable("Assets/GameRes/" + order.back()));
}

TEST_F(FaultTest, RandomServerErrorsAreRiddenOutByRetries) {
    // Another version with many files, a fifth of all requests failing with 500.
    AssetsTest::Files many;
    // Each file gets its own size and seed, so no two have the same content. They are 20000 to
    // 20059 bytes long.
    for (int i = 0; i < 60; ++i) many["f/" + std::to_string(i) + ".bin"] = Noise(20000 + i, 100 + i);
    auto v2 = Build("v2", many);
    Ready("v2", {.failShare = 0.2, .faultPattern = ".bin", .seed = 7});
    // Eight retries allow nine tries per file. If each request fails with a chance of 0.2 on its
    // own, all nine fail about once in two million files, and the fixed seed makes the choice of
    // failures repeatable.
    auto outcome = Download(8);
    ASSERT_EQ(outcome.status, OperationStatus::Succeeded) << outcome.error;
    EXPECT_TRUE(outcome.fileErrors.empty());
    int failedRequests = 0;
    for (const auto& r : server->Requests()) failedRequests += r.status == 500;
    // Sixty files at one failure in five take about 75 requests, of which about 15 fail. The bound
    // of 5 leaves room for chance and still proves that retries were needed.
    EXPECT_GT(failedRequests, 5) << "the fault really happened";
    for (const auto& [path, content] : many) {
        // Loads cannot be used here, since it compares with the contents of v1.
        auto handle = package->LoadAssetSync<Assets::RawBytesAsset>("Assets/GameRes/" + path);
        ASSERT_TRUE(handle->IsValid()) << handle->Error();
        EXPECT_EQ(handle->GetAssetObject<Assets::RawBytesAsset>()->Text(), content);
    }
}

// As many transfers at once as one worker has lanes: a file stalled on one of them, or waiting to
// be tried again, holds up none of the others.
TEST_F(FaultTest, AStalledOrRetriedFileHoldsUpNoOtherFileOfItsWorker) {
    // The number of transfers asked for below is exactly what one worker carries, so the stalled
    // file shares its worker with all the others.
    constexpr int lanes = Assets::detail::DownloadJob::LanesPerWorker;
    static_assert(lanes >= 2, "several transfers on one worker");
    AssetsTest::Files many;
    for (int i = 0; i < 30; ++i) many["f/" + std::to_string(i) + ".bin"] = Noise(5000 + i, 300 + i);
    auto v2 = Build("v2", many);
    const auto stalled = *v2.manifest.Find("Assets/GameRes/f/0.bin");
    const auto retried = *v2.manifest.Find("Assets/GameRes/f/1.bin");

    Ready("v2", {.delaySeconds = 30, .faultPattern = stalled.fileName});
    auto downloader = package->CreateResourceDownloader(lanes, 0);
    downloader->BeginDownload();
    // The wait gives up after 20 seconds, before the 30-second delay is over. Reaching 29 of 30
    // files therefore shows that the others passed the stalled one, not that it finished.
    EXPECT_TRUE(TestSupport::StepUntil([&] { return downloader->CurrentDownloadCount() == 29; }, 20))
        << downloader->CurrentDownloadCount() << " of the 29 others";
    EXPECT_FALSE(downloader->IsDone()) << "the stalled file is still on its way";
    downloader->CancelDownload();
    Await(downloader, 10);

    fs::remove_all(dataFolder);
    Restart();
    Serve();  // a fresh request log
    // The first two requests for this file fail and the third succeeds, which is just what two
    // retries allow.
    Ready("v2", {.failShare = 1.0, .faultLimit = 2, .faultPattern = retried.fileName});
    auto outcome = Download(2, lanes);
    ASSERT_EQ(outcome.status, OperationStatus::Succeeded) << outcome.error;
    const auto requests = server->Requests();
    // The log keeps requests in order, so the distance between two positions tells how many other
    // requests went out in between.
    std::vector<size_t> tries;  // positions of the retried file's requests
    for (size_t i = 0; i < requests.size(); ++i)
        if (requests[i].path.ends_with("/" + retried.fileName)) tries.push_back(i);
    ASSERT_EQ(tries.size(), 3u);
    // Takes away the last step and the file's own middle try, leaving the requests for other
    // files. With tries at positions 4, 12 and 22 that is 22 - 4 - 2 = 16. The check for three
    // tries above keeps the unsigned subtraction from going below zero.
    EXPECT_GE(tries.back() - tries.front() - 2, 10u) << "other files were fetched while its retries waited";
}

// An empty file is committed without asking anyone, so a CDN failing it changes nothing.
TEST_F(FaultTest, AnEmptyFileNeedsNoRequest) {
    auto v2 = Build("v2", {{"empty.bin", ""}, {"a.bin", Noise(3000, 5)}});
    const auto empty = *v2.manifest.Find("Assets/GameRes/empty.bin");
    // Any request for the empty file would fail, and there are no retries, so the download can
    // succeed only if none is made.
    Ready("v2", {.failShare = 1.0, .faultPattern = empty.fileName});
    const auto outcome = Download(0, 2);
    ASSERT_EQ(outcome.status, OperationStatus::Succeeded) << outcome.error;
    EXPECT_TRUE(RequestsFor(empty.fileName).empty());
    auto handle = package->LoadAssetSync<Assets::RawBytesAsset>("Assets/GameRes/empty.bin");
    // Being empty is not being missing: the asset must load as valid and give an empty text.
    ASSERT_TRUE(handle->IsValid()) << handle->Error();
    EXPECT_EQ(handle->GetAssetObject<Assets::RawBytesAsset>()->Text(), "");
}

// A small file that arrives slowly shows its bytes as they come, not only once it is whole.
TEST_F(FaultTest, ASlowSmallFileShowsItsBytesAsTheyCome) {
    Build("v2", {{"slow.bin", Noise(2000, 6)}});
    // 2000 bytes at 4000 a second take about half a second, long enough for progress to be
    // reported in between.
    Ready("v2", {.faultPattern = ".bin", .dripBytesPerSecond = 4000});
    auto downloader = package->CreateResourceDownloader(2, 0);
    bool partway = false;  // some bytes of it reported, not all
    downloader->AddProgressHandler([&](const Assets::DownloadProgress& p) {
        // The flag stays set once a report falls strictly between 0 and 2000, so the final report
        // of the whole size cannot hide it. The file is the only one in v2, so these bytes are its
        // own.
        partway = partway || (p.currentBytes > 0 && p.currentBytes < 2000);
    });
    downloader->BeginDownload();
    Await(downloader, 30);
    ASSERT_EQ(downloader->Status(), OperationStatus::Succeeded) << downloader->Error();
    EXPECT_TRUE(partway);
}

TEST_F(FaultTest, AStalledServerTimesOut) {
    // The version request: its own time limit.
    Ready({.delaySeconds = 30, .faultPattern = "GameRes.record.json"});
    const auto started = std::chrono::steady_clock::now();
    auto request = Await(package->RequestPackageVersionAsync(true, 1));
    // The request has a limit of 1 second and the server answers after 30. An end within 10
    // seconds can only come from the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(request->Status(), OperationStatus::Failed);
    EXPECT_THAT(request->Error(), HasSubstr("GameRes.record.json"));
    EXPECT_THAT(request->Error(), HasSubstr("timed out"));

    // A file: no byte for the stall time.
    Restart();
    const auto& small = Entry("small.txt");
    Ready({.delaySeconds = 30, .faultPattern = small.fileName}, 1);
    auto outcome = Download(0);
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    ASSERT_EQ(outcome.fileErrors.size(), 1u);
    EXPECT_EQ(outcome.fileErrors[0].fileName, small.fileName);
    EXPECT_THAT(outcome.fileErrors[0].error, HasSubstr("timed out"));
}

TEST_F(FaultTest, DestroyingTheManagerStopsTransfersAtOnce) {
    Ready({.delaySeconds = 30, .faultPattern = {}});
    auto downloader = package->CreateResourceDownloader(4, 3);
    downloader->BeginDownload();
    // Runs a few frames so that the downloads are under way when the manager is destroyed.
    Engine::FrameLoop::Step(5);
    const auto started = std::chrono::steady_clock::now();
    Assets::AssetPackageManager::Destroy();
    // The server holds its answers for 30 seconds, so an end within 5 shows that Destroy does not
    // wait for the transfers to finish.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // The test still holds the downloader and the package. Both must remain usable after Destroy,
    // the downloader as failed with its reason and the package as no longer valid.
    EXPECT_EQ(downloader->Status(), OperationStatus::Failed);
    EXPECT_EQ(downloader->Error(), "The package manager was destroyed.");
    EXPECT_FALSE(package->IsValid());
    // The test began with a manager, so it leaves one behind.
    Assets::AssetPackageManager::Initialize();
}

TEST_F(FaultTest, ATamperedManifestOrSignatureIsNeverUsed) {
    // Each change keeps the rest intact, so the signature check alone has to notice. Turning
    // big.bin's size 600000 into 700000 leaves valid JSON of the same length, and the replaced
    // signature character is always a different one: 'a' becomes 'b', anything else becomes 'a'.
    struct Case {
        const char* label;
        std::string file;
        std::function<void(std::string&)> tamper;
    } cases[] = {
        {"manifest byte changed", "GameRes.manifest.json", [](std::string& t) { t[t.find("600000")] = '7'; }},
        {"signature digit changed", "GameRes.manifest.json.sig", [](std::string& t) { t[0] = t[0] == 'a' ? 'b' : 'a'; }},
        {"signature emptied", "GameRes.manifest.json.sig", [](std::string& t) { t.clear(); }},
    };
    for (const auto& c : cases) {
        const fs::path target = cdn / "v1" / c.file;
        const std::string original = AssetsTest::ReadText(target);
        std::string text = original;
        c.tamper(text);
        AssetsTest::WriteText(target, text);
        fs::remove_all(dataFolder);
        Restart();
        // These steps are written out because Ready asserts that the manifest loads, and here it
        // must not.
        ASSERT_EQ(Await(package->InitializeAsync(HostParameters(remote)))->Status(), OperationStatus::Succeeded);
        remote->SetVersion("v1");
        auto load = Await(package->LoadPackageManifestAsync("v1", 30));
        // Restored before the checks, so the next case tampers with a clean pair of manifest and
        // signature.
        AssetsTest::WriteText(target, original);
        EXPECT_EQ(load->Status(), OperationStatus::Failed) << c.label;
        EXPECT_THAT(load->Error(), HasSubstr("signature")) << c.label;
        EXPECT_THAT(load->Error(), HasSubstr("GameRes.manifest.json")) << c.label;
        // A refused manifest must leave no trace: the package has no version, and nothing is
        // stored that a later start could pick up.
        EXPECT_EQ(package->GetPackageVersion(), "") << c.label;
        EXPECT_FALSE(fs::exists(dataFolder / "Packages/GameRes/manifests/v1/GameRes.manifest.json")) << c.label;
    }
}

TEST_F(FaultTest, NamesAndVersionsThatWouldEscapeTheCacheAreRejected) {
    // A real SHA-256 in hex, used wherever a field needs a well-formed hash, so that no other
    // field is the reason for a refusal.
    const std::string hash = Entry("small.txt").sha256;
    // Publishes a manifest signed with the test key in the folder of version "evil". The signature
    // is valid, so only the checks on names and versions can refuse it.
    auto signedManifest = [&](const std::string& version, const std::string& file) {
        const std::string json = R"({"format": 1, "package": "GameRes", "version": ")" + version +
                                 R"(", "assets": [{"address": "Assets/GameRes/x", "file": ")" + file +
                                 R"(", "size": 5, "sha256": ")" + hash + "\"}]}";
        AssetsTest::WriteText(cdn / "evil/GameRes.manifest.json", json);
        AssetsTest::WriteText(cdn / "evil/GameRes.manifest.json.sig",
                              Assets::ManifestSignature::Sign(json, AssetsTest::TestKeys().privatePem));
    };
    // The manifest always lies in the folder "evil". The last case states "v1" inside it, which
    // stands for a validly signed manifest served in place of another.
    struct Case {
        const char* label;
        std::string manifestVersion, file;
        const char* error;
    } cases[] = {
        {"parent segments in a file name", "evil", "../../../outside.txt", "unsafe file name"},
        {"absolute file name", "evil", "/tmp/outside.txt", "unsafe file name"},
        {"file name with a folder", "evil", "sub/outside.txt", "unsafe file name"},
        {"manifest for another version", "v1", "x.txt", "expected GameRes version evil"},
    };
    for (const auto& c : cases) {
        signedManifest(c.manifestVersion, c.file);
        fs::remove_all(dataFolder);
        Restart();
        ASSERT_EQ(Await(package->InitializeAsync(HostParameters(remote)))->Status(), OperationStatus::Succeeded);
        remote->SetVersion("evil");
        auto load = Await(package->LoadPackageManifestAsync("evil", 30));
        EXPECT_EQ(load->Status(), OperationStatus::Failed) << c.label;
        EXPECT_THAT(load->Error(), HasSubstr(c.error)) << c.label;
        // Checks both sides: nothing was written outside the data folder, and the refused manifest
        // was not stored inside it.
        EXPECT_FALSE(fs::exists(temp / "outside.txt")) << c.label;
        EXPECT_FALSE(fs::exists(dataFolder / "Packages/GameRes/manifests/evil")) << c.label;
    }

    // Versions from the network: a version record whose version would be a path.
    for (const std::string version : {"../../outside", "v1/../x", "a\\b", ".."}) {
        // The signature field is only two hashes end to end, 128 hex digits that sign nothing. The
        // error expected below is still the one about the version.
        AssetsTest::WriteText(cdn / "GameRes.record.json",
                              R"({"format": 1, "package": "GameRes", "version": ")" + version + R"(", "sequence": 9,)" +
                                  R"("issued": 1, "manifest": ")" + hash + R"(", "rotations": 0, "signer": ")" + hash +
                                  R"(", "signature": ")" + hash + hash + "\"}");
        Restart();
        ASSERT_EQ(Await(package->InitializeAsync(HostParameters(remote)))->Status(), OperationStatus::Succeeded);
        auto request = Await(package->RequestPackageVersionAsync(false, 30));
        EXPECT_EQ(request->Status(), OperationStatus::Failed) << version;
        EXPECT_THAT(request->Error(), HasSubstr("invalid version")) << version;
        EXPECT_THAT(request->Error(), HasSubstr(server->BaseUrl() + "/GameRes.record.json")) << version;
        // The same string is also passed in directly, since a version can reach the manifest call
        // without coming from a record.
        auto load = Await(package->LoadPackageManifestAsync(version, 30));
        EXPECT_EQ(load->Status(), OperationStatus::Failed) << version;
        EXPECT_THAT(load->Error(), HasSubstr("invalid package version")) << version;
    }
    EXPECT_FALSE(fs::exists(temp / "outside"));
}

// An answer whose length is not the manifest's leaves nothing in the cache folder: not as a
// committed file, not as a partial file the next run would resume from (and pay for again once
// its hash fails). The next run downloads the file once.
TEST_F(FaultTest, AnAnswerOfTheWrongLengthIsRefusedBeforeAnythingIsKept) {
    // Each case plays two runs against one server: a wrong answer, then a normal start that has to
    // fetch the file exactly once.
    const auto& big = Entry("big.bin");
    // These 51 bytes also explain the 416 case below: a resume from byte 250000 lies beyond the
    // end of a 51-byte body, so the server refuses the range.
    const std::string page = "<html><body><h1>502 Bad Gateway</h1></body></html>\n";
    struct Case {
        const char* label;
        GameRes::CdnFaults faults;
        std::vector<std::string> errors;  // every one appears in the file's error
        uint64_t partBefore;              // bytes of an earlier run's partial file (0: none)
        uint64_t partAfter;               // what is left of it
    } cases[] = {
        {"HTML error page", {.replaceBody = page}, {"length mismatch", std::to_string(page.size()), "600000", "text/html"}, 0, 0},
        {"a resume the server refuses (416)", {.replaceBody = page}, {"HTTP 416"}, 250000, 0},
        // A 200 without a length answers a range request with the whole file: the part file
        // starts over, and the short page then goes too.
        {"HTML page for a resume, chunked", {.replaceBody = page, .chunked = true}, {"ended after", "text/html"}, 250000, 0},
        {"short, with its length", {.lengthChange = -1000}, {"length mismatch", "599000", "600000"}, 0, 0},
        {"long, with its length", {.lengthChange = 1000}, {"length mismatch", "601000", "600000"}, 0, 0},
        {"long, chunked", {.lengthChange = 1000, .chunked = true}, {"more bytes than the manifest size 600000"}, 0, 0},
        {"short, chunked", {.lengthChange = -1000, .chunked = true}, {"ended after 599000 bytes", "600000"}, 0, 0},
    };
    const fs::path part = CacheFiles() / (big.CacheKey() + ".part");
    for (auto& c : cases) {
        fs::remove_all(dataFolder);
        // Put in place before the restart, so the package finds the partial file at its start as
        // it would after an earlier run.
        if (c.partBefore) AssetsTest::WriteText(part, Content.at("big.bin").substr(0, c.partBefore));
        // A new server for each case starts an empty log, which makes requests[0] the wrong answer
        // and requests[1] the next run's download.
        Serve();
        Restart();
        c.faults.faultPattern = big.fileName;
        c.faults.faultLimit = 1;
        Ready(c.faults);
        auto bad = Download(0);
        EXPECT_EQ(bad.status, OperationStatus::Failed) << c.label;
        ASSERT_EQ(bad.fileErrors.size(), 1u) << c.label;
        for (const auto& text : c.errors) EXPECT_THAT(bad.fileErrors[0].error, HasSubstr(text)) << c.label;
        EXPECT_FALSE(fs::exists(CacheFiles() / big.CacheKey())) << c.label;
        // A missing partial file counts as 0 bytes, so a removed one and an empty one are equally
        // good.
        const uint64_t kept = fs::exists(part) ? fs::file_size(part) : 0;
        EXPECT_EQ(kept, c.partAfter) << c.label << ": nothing of the wrong answer stays";

        Restart();  // the next boot
        Ready({});
        auto good = Download(0);
        ASSERT_EQ(good.status, OperationStatus::Succeeded) << c.label << ": " << good.error;
        auto requests = RequestsFor(big.fileName);
        ASSERT_EQ(requests.size(), 2u) << c.label << ": one wrong answer, then one download";
        // With partAfter at 0 the request must carry no range. A range here would mean that the
        // next run built on bytes of the wrong answer.
        EXPECT_EQ(requests[1].range, c.partAfter ? "bytes=" + std::to_string(c.partAfter) + "-" : "") << c.label;
        EXPECT_TRUE(Loads("big.bin")) << c.label;
    }
}

// A server that drips the file far below the speed floor fails the transfer within the floor's
// window, like any other failure: the next root is tried and delivers.
TEST_F(FaultTest, ADripBelowTheSpeedFloorMovesToTheNextRoot) {
    const auto& big = Entry("big.bin");
    // A second server on the same folder. Ready sets its faults on the fixture's own server only,
    // so this one answers normally.
    GameRes::CdnServer healthy(cdn.string());
    healthy.Start(0);
    // The dripping server is listed first. The remote is replaced before Ready, which hands it to
    // the package.
    remote = std::make_shared<AssetsTest::PrefixRemote>(std::vector<std::string>{server->BaseUrl(), healthy.BaseUrl()});
    // At one byte a second the 600000 bytes would take almost seven days, so only the speed floor,
    // set to 1 second here, can end the transfer.
    Ready({.faultPattern = big.fileName, .dripBytesPerSecond = 1}, 1);
    const auto started = std::chrono::steady_clock::now();
    // No retries are allowed, so the success shows that moving on to the next root does not need
    // one.
    auto outcome = Download(0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    ASSERT_EQ(outcome.status, OperationStatus::Succeeded) << outcome.error;
    EXPECT_TRUE(outcome.fileErrors.empty());
    EXPECT_EQ(RequestsFor(big.fileName).size(), 1u) << "the dripping root was tried first";
    EXPECT_TRUE(Loads("big.bin"));

    // With no other root the download fails, naming the floor, instead of hanging.
    Restart();
    // The first half committed the file, and with it in the cache nothing would be requested.
    fs::remove_all(CacheFiles());
    remote = std::make_shared<AssetsTest::PrefixRemote>(std::vector<std::string>{server->BaseUrl()});
    Ready({.faultPattern = big.fileName, .dripBytesPerSecond = 1}, 1);
    auto dripped = Download(0);
    EXPECT_EQ(dripped.status, OperationStatus::Failed);
    ASSERT_EQ(dripped.fileErrors.size(), 1u);
    EXPECT_THAT(dripped.fileErrors[0].error, HasSubstr("timed out"));
    EXPECT_THAT(dripped.fileErrors[0].error, HasSubstr("too slow"));
}

// A declared size no device has room for is refused before any request, saying how much it needs.
TEST_F(FaultTest, ADownloadThatCannotFitFailsAtOnceSayingHowMuchItNeeds) {
    // Serves as both the file name and the hash. No such file is published, which does not matter
    // because the download has to stop before asking for it.
    const std::string hash = Entry("small.txt").sha256;
    // The largest size a manifest may declare. The manifest must still load, as asserted below, so
    // that the refusal comes from the download and not from reading the manifest.
    const std::string huge = std::to_string(Assets::PackageManifest::MaxFileSize);
    const std::string json = R"({"format": 1, "package": "GameRes", "version": "huge", "assets": [{"address": "Assets/GameRes/x", "file": ")" +
                             hash + R"(.bin", "size": )" + huge + R"(, "sha256": ")" + hash + "\"}]}";
    AssetsTest::WriteText(cdn / "huge/GameRes.manifest.json", json);
    AssetsTest::WriteText(cdn / "huge/GameRes.manifest.json.sig",
                          Assets::ManifestSignature::Sign(json, AssetsTest::TestKeys().privatePem));
    ASSERT_EQ(Await(package->InitializeAsync(HostParameters(remote)))->Status(), OperationStatus::Succeeded);
    remote->SetVersion("huge");
    ASSERT_EQ(Await(package->LoadPackageManifestAsync("huge", 30))->Status(), OperationStatus::Succeeded);
    auto outcome = Download(0);
    EXPECT_EQ(outcome.status, OperationStatus::Failed);
    EXPECT_THAT(outcome.error, HasSubstr("not enough free space"));
    EXPECT_THAT(outcome.error, HasSubstr(huge + " bytes needed"));
    EXPECT_THAT(outcome.error, HasSubstr("available"));
    // The log does hold the manifest's own requests, so only the file's name is looked for.
    EXPECT_TRUE(RequestsFor(hash + ".bin").empty()) << "nothing was asked for";
}

// A version file or manifest answered without a length is kept in pieces while it arrives: it
// comes whole and in order, also at exactly the limit, and one byte over the limit is refused.
TEST_F(FaultTest, AnAnswerWithoutALengthComesWholeThroughItsPieces) {
    // 9449529 bytes, a little over 9 MiB and not a whole number of them, so the body does not end
    // on a round boundary.
    const std::string content = Noise((9 << 20) + 12345, 3);
    AssetsTest::WriteText(cdn / "unsized.bin", content);
    // No package takes part in this test. The fault only makes the server send the body without a
    // length, and FetchFirst is called directly.
    server->SetFaults({.faultPattern = "unsized.bin", .chunked = true});
    const std::vector<std::string> urls{server->BaseUrl() + "/unsized.bin"};
    // The first limit, 64 MiB, is far above the body. The second equals its size, which must still
    // be accepted.
    for (const uint64_t limit : {uint64_t{64} << 20, uint64_t{content.size()}}) {
        const auto fetched = Assets::detail::FetchFirst(urls, limit, 60, {});
        ASSERT_TRUE(fetched.ok) << fetched.error;
        // Compares inside EXPECT_TRUE, so a mismatch prints the sizes and not two bodies of nine
        // megabytes.
        EXPECT_TRUE(fetched.body == content) << "limit " << limit << ": " << fetched.body.size() << " bytes";
    }
    // One byte less than the body. With no length announced, the excess can be noticed only while
    // the bytes come in.
    const auto over = Assets::detail::FetchFirst(urls, content.size() - 1, 60, {});
    EXPECT_FALSE(over.ok);
    EXPECT_THAT(over.error, HasSubstr("response larger than " + std::to_string(content.size() - 1) + " bytes"));
}
