// Many players through a real CDN on a small scale: one origin, two edges, 20 update clients (each
// a process with its own data folder, its launch file listing both edges), versions published
// with `gameres publish`.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "tests/cdn/CdnFixture.h"

namespace CdnTest {
namespace {

namespace fs = std::filesystem;

constexpr int Clients = 20;

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

class CdnStackTest : public GameResTest::GameResFixture {
protected:
    void SetUp() override {
        GameResFixture::SetUp();
        // v2 changes half of v1's files; players start with no built-in version, so each fetches
        // all of v2.
        AssetsTest::Files v1 = RandomFiles("art/a", 4, 192 * 1024, 1);
        v1.merge(RandomFiles("art/b", 4, 192 * 1024, 2));
        v1["text/readme.txt"] = "version 1";
        AssetsTest::Files v2 = v1;
        for (auto& [name, bytes] : RandomFiles("art/b", 4, 192 * 1024, 3)) v2[name] = bytes;
        v2["text/readme.txt"] = "version 2";
        stack = std::make_unique<CdnStack>(temp / "state", temp / "origin", 2);
        Build("v1", v1);
        ASSERT_EQ(PublishNow().exitCode, 0);
        digests["v2"] = ContentDigest(Build("v2", v2).manifest);
        ASSERT_EQ(PublishNow().exitCode, 0);
        nextFiles = v2;
        apps = {temp / "app-a", temp / "app-b"};
        WriteApp(apps[0], AssetsTest::TestKeys().publicPem, {stack->EdgeUrl(1), stack->EdgeUrl(2)});
        WriteApp(apps[1], AssetsTest::TestKeys().publicPem, {stack->EdgeUrl(2), stack->EdgeUrl(1)});
    }
    void TearDown() override {
        stack.reset();
        GameResFixture::TearDown();
    }

    GameResTest::ProcessResult PublishNow() {
        auto result = Publish(cdn, stack->OriginUrl(), publicKeyFile);
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        return result;
    }

    // Content files of `version` the origin sent to each edge: edge -> file name -> times.
    std::map<std::string, std::map<std::string, int>> OriginFetchesByEdge() const {
        std::map<std::string, std::map<std::string, int>> fetches;
        for (const auto& entry : stack->AccessLog()) {
            if (entry.edge == "-" || entry.method != "GET" || entry.status != 200) continue;
            const std::string name = fs::path(entry.path).filename().string();
            if (name.size() > 64) ++fetches[entry.edge][name];  // content-named files only
        }
        return fetches;
    }

    void ExpectAllCompleteWith(const std::vector<ClientResult>& results, const std::set<std::string>& versions) {
        ASSERT_EQ(results.size(), static_cast<size_t>(Clients));
        for (size_t i = 0; i < results.size(); ++i) {
            SCOPED_TRACE("client " + std::to_string(i));
            EXPECT_TRUE(results[i].ok) << results[i].error;
            EXPECT_TRUE(versions.count(results[i].version)) << results[i].version;
            EXPECT_EQ(results[i].content, digests[results[i].version]) << "a mix of versions";
        }
    }

    // True once `edge` has answered a request from its cache or the origin (at most 60 s).
    bool WaitForContentRequest(int edge) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            const auto counters = stack->Counters(edge);
            if (counters.hit + counters.miss > 0) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::unique_ptr<CdnStack> stack;
    std::vector<fs::path> apps;
    std::map<std::string, std::string> digests;
    AssetsTest::Files nextFiles;
};

TEST_F(CdnStackTest, TwentyClientsCompleteAndEachEdgeFetchesEachFileOnce) {
    ClientRun run(apps, temp / "players", Clients);
    const auto results = run.Results();
    ExpectAllCompleteWith(results, {"v2"});

    const auto fetches = OriginFetchesByEdge();
    std::set<std::string> fetched;
    for (const auto& [edge, files] : fetches)
        for (const auto& [name, times] : files) {
            EXPECT_LE(times, 1) << edge << " fetched " << name << " " << times << " times";
            fetched.insert(name);
        }
    // Every file of v2 came through some edge (none from the origin directly).
    EXPECT_EQ(fetched.size(), nextFiles.size());
    for (int edge : {1, 2}) {
        const auto counters = stack->Counters(edge);
        EXPECT_GT(counters.hit, 0) << "edge " << edge;
        EXPECT_LE(counters.miss, static_cast<int64_t>(nextFiles.size()) + 2) << "edge " << edge;
    }
}

TEST_F(CdnStackTest, KillingAnEdgeMidRunCompletesEveryClientThroughTheOtherRoot) {
    ClientRun run(apps, temp / "players", Clients, 50);
    // Killed once it has served a content request, while most clients have yet to start.
    ASSERT_TRUE(WaitForContentRequest(1)) << "no client reached edge 1";
    stack->KillEdge(1);
    const long long killedAt = NowMs();
    EXPECT_EQ(Http({.url = stack->EdgeUrl(1) + "/GameRes.version"}).status, 0) << "edge 1 still answers";

    const auto results = run.Results();
    ExpectAllCompleteWith(results, {"v2"});
    int afterKill = 0;
    for (const auto& result : results) afterKill += result.endMs > killedAt;
    EXPECT_GE(afterKill, Clients / 2) << "the edge was not killed mid-run";
}

TEST_F(CdnStackTest, AVersionPublishedWhileClientsRunIsNeverMixed) {
    nextFiles["text/readme.txt"] = "version 3";
    for (auto& [name, bytes] : RandomFiles("art/a", 2, 192 * 1024, 4)) nextFiles[name] = bytes;
    digests["v3"] = ContentDigest(Build("v3", nextFiles).manifest);

    ClientRun run(apps, temp / "players", Clients, 40);
    // Published once an edge has served a content request, while most clients have yet to start.
    ASSERT_TRUE(WaitForContentRequest(1)) << "no client reached edge 1";
    const long long publishStarted = NowMs();
    PublishNow();
    const long long publishedAt = NowMs();
    const auto results = run.Results();
    ExpectAllCompleteWith(results, {"v2", "v3"});
    int afterPublish = 0;
    for (const auto& result : results) afterPublish += result.endMs > publishStarted;
    EXPECT_GE(afterPublish, 1) << "every client had finished before the publish";
    for (const auto& result : results) {
        if (result.startMs > publishedAt) {
            EXPECT_EQ(result.version, "v3") << "an edge kept an old version record";
        }
    }
    EXPECT_EQ(Http({.url = stack->EdgeUrl(2) + "/GameRes.version?t=1"}).body, "v3\n");
}

}  // namespace
}  // namespace CdnTest
