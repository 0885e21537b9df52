// The origin and edge configurations of deploy/, request by request: caching headers, ranges,
// no listings, who may write, and what the edge keeps, passes and reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/assets/Sha256.h"
#include "tests/cdn/CdnFixture.h"

namespace CdnTest {
namespace {

namespace fs = std::filesystem;

const std::string ContentName = Assets::Sha256::OfBytes("hello") + ".txt";

int64_t CountRequests(const CdnStack& stack, const std::string& edge, const std::string& path) {
    const auto log = stack.AccessLog();
    return std::count_if(log.begin(), log.end(),
                         [&](const AccessEntry& e) { return e.edge == edge && e.path == path && e.method == "GET"; });
}

// One origin and one edge in front of a small CDN root, shared by the cases of this file.
class DeployConfigTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        temp_ = new AssetsTest::TempDir;
        const fs::path root = *temp_ / "root";
        AssetsTest::WriteText(root / "GameRes.version", "v1\n");
        AssetsTest::WriteText(root / "v1" / ContentName, "hello");
        AssetsTest::WriteText(root / "v1/GameRes.manifest.json", "{}");
        AssetsTest::WriteText(root / ".secret", "not for players");
        stack_ = new CdnStack(*temp_ / "state", root, 1);
    }
    static void TearDownTestSuite() {
        delete stack_;
        delete temp_;
    }
    static const CdnStack& Stack() { return *stack_; }
    static std::string Origin(const std::string& path) { return stack_->OriginUrl() + path; }
    static std::string Edge(const std::string& path) { return stack_->EdgeUrl(1) + path; }

private:
    static AssetsTest::TempDir* temp_;
    static CdnStack* stack_;
};

AssetsTest::TempDir* DeployConfigTest::temp_ = nullptr;
CdnStack* DeployConfigTest::stack_ = nullptr;

struct OriginCase {
    const char* label;
    HttpRequest request;  // url is a path on the origin
    long status;
    const char* cacheControl;  // expected Cache-Control, "" for none
};

TEST_F(DeployConfigTest, OriginAnswersEachRequestAsDeployed) {
    const std::string password = Stack().Password();
    const std::vector<OriginCase> cases = {
        {"root record must be revalidated", {.url = "/GameRes.version"}, 200, "no-cache"},
        {"content file is immutable", {.url = "/v1/" + ContentName}, 200, "public, max-age=31536000, immutable"},
        {"manifest is immutable", {.url = "/v1/GameRes.manifest.json"}, 200, "public, max-age=31536000, immutable"},
        {"missing file is not marked cacheable", {.url = "/v1/missing.txt"}, 404, ""},
        {"no listing of the root", {.url = "/"}, 403, ""},
        {"no listing of a version folder", {.url = "/v1/"}, 403, ""},
        {"dot files are hidden", {.url = "/.secret"}, 403, ""},
        {"one range", {.url = "/v1/" + ContentName, .headers = {"Range: bytes=1-3"}}, 206,
         "public, max-age=31536000, immutable"},
        {"several ranges get the whole file", {.url = "/v1/" + ContentName, .headers = {"Range: bytes=0-0,2-2"}}, 200,
         "public, max-age=31536000, immutable"},
        {"PUT without a password", {.method = "PUT", .url = "/v1/new.txt", .body = "x"}, 401, ""},
        {"PUT with a wrong password",
         {.method = "PUT", .url = "/v1/new.txt", .body = "x", .user = "publisher", .password = "wrong"}, 401, ""},
        {"PUT with the password from an address not allowed",
         {.method = "PUT", .url = "/v1/new.txt", .body = "x", .user = "publisher", .password = password,
          .fromAddress = "127.0.0.2"},
         403, ""},
        {"DELETE without a password", {.method = "DELETE", .url = "/v1/" + ContentName}, 401, ""},
        {"PUT of a dot file", {.method = "PUT", .url = "/.evil", .body = "x", .user = "publisher", .password = password},
         403, ""},
        {"PROPFIND is not offered",
         {.method = "PROPFIND", .url = "/v1/", .user = "publisher", .password = password}, 405, ""},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.label);
        c.request.url = Origin(c.request.url);
        const auto answer = Http(c.request);
        EXPECT_EQ(answer.status, c.status);
        const auto cc = answer.headers.find("cache-control");
        EXPECT_EQ(cc == answer.headers.end() ? "" : cc->second, c.cacheControl);
    }
    EXPECT_FALSE(fs::exists(Stack().Root() / "v1/new.txt"));
    EXPECT_FALSE(fs::exists(Stack().Root() / ".evil"));
    EXPECT_TRUE(fs::exists(Stack().Root() / "v1" / ContentName));
    EXPECT_EQ(Http({.url = Origin("/v1/" + ContentName), .headers = {"Range: bytes=1-3"}}).body, "ell");
}

TEST_F(DeployConfigTest, ThePublisherWritesAndDeletesOnTheOrigin) {
    const std::string password = Stack().Password();
    EXPECT_EQ(Http({.method = "PUT", .url = Origin("/v9/a/b.txt"), .body = "abc", .user = "publisher", .password = password})
                  .status,
              201);
    EXPECT_EQ(Http({.url = Origin("/v9/a/b.txt")}).body, "abc");
    EXPECT_EQ(Http({.method = "DELETE", .url = Origin("/v9/"), .headers = {"Depth: infinity"}, .user = "publisher",
                    .password = password})
                  .status,
              204);
    EXPECT_FALSE(fs::exists(Stack().Root() / "v9"));
}

TEST_F(DeployConfigTest, EdgeTakesNoUploads) {
    const auto answer = Http({.method = "PUT", .url = Edge("/v1/through-edge.txt"), .body = "x", .user = "publisher",
                              .password = Stack().Password()});
    EXPECT_EQ(answer.status, 405);
    EXPECT_FALSE(fs::exists(Stack().Root() / "v1/through-edge.txt"));
}

TEST_F(DeployConfigTest, EdgePassesEveryVersionRequestToTheOrigin) {
    const int64_t before = CountRequests(Stack(), "edge1", "/GameRes.version");
    for (const char* query : {"?t=1", "?t=2", "?t=2"}) {
        auto answer = Http({.url = Edge(std::string("/GameRes.version") + query)});
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "v1\n");
        EXPECT_EQ(answer.headers["x-cache"], "PASS");
    }
    EXPECT_EQ(CountRequests(Stack(), "edge1", "/GameRes.version") - before, 3);
}

TEST_F(DeployConfigTest, EdgeCachesContentByItsNameAcrossVersionFolders) {
    const auto counters = Stack().Counters(1);
    EXPECT_EQ(Http({.url = Edge("/v1/" + ContentName)}).headers["x-cache"], "MISS");
    EXPECT_EQ(Http({.url = Edge("/v1/" + ContentName)}).headers["x-cache"], "HIT");
    // Another version folder names the same content: the same object.
    auto other = Http({.url = Edge("/v7/" + ContentName)});
    EXPECT_EQ(other.headers["x-cache"], "HIT");
    EXPECT_EQ(other.body, "hello");
    const auto ranged = Http({.url = Edge("/v1/" + ContentName), .headers = {"Range: bytes=0-1"}});
    EXPECT_EQ(ranged.status, 206);
    EXPECT_EQ(ranged.body, "he");
    EXPECT_EQ(CountRequests(Stack(), "edge1", "/v1/" + ContentName), 1);
    EXPECT_EQ(CountRequests(Stack(), "edge1", "/v7/" + ContentName), 0);
    const auto after = Stack().Counters(1);
    EXPECT_EQ(after.hit - counters.hit, 3);
    EXPECT_EQ(after.miss - counters.miss, 1);
}

TEST_F(DeployConfigTest, EdgeCachesManifestsByPath) {
    EXPECT_EQ(Http({.url = Edge("/v1/GameRes.manifest.json")}).headers["x-cache"], "MISS");
    EXPECT_EQ(Http({.url = Edge("/v1/GameRes.manifest.json")}).headers["x-cache"], "HIT");
    EXPECT_EQ(Http({.url = Edge("/v2/GameRes.manifest.json")}).status, 404);
}

TEST_F(DeployConfigTest, EdgeDoesNotRememberAFileThatWasMissing) {
    EXPECT_EQ(Http({.url = Edge("/v1/late.txt")}).status, 404);
    ASSERT_EQ(Http({.method = "PUT", .url = Origin("/v1/late.txt"), .body = "now", .user = "publisher",
                    .password = Stack().Password()})
                  .status,
              201);
    const auto answer = Http({.url = Edge("/v1/late.txt")});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "now");
}

// With a version TTL the edge answers version storms from a short-lived copy and refreshes it in
// the background: one origin request for many players, a new version seen a moment later.
TEST(DeployGraceTest, EdgeAbsorbsVersionRequestsWithinItsTtl) {
    AssetsTest::TempDir temp;
    AssetsTest::WriteText(temp / "root/GameRes.version", "v1\n");
    CdnStack stack(temp / "state", temp / "root", 1, {"--version-ttl", "1s", "--version-grace", "10s"});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Http({.url = stack.EdgeUrl(1) + "/GameRes.version?t=" + std::to_string(i)}).body, "v1\n");
    EXPECT_EQ(CountRequests(stack, "edge1", "/GameRes.version"), 1);
    EXPECT_EQ(Http({.url = stack.EdgeUrl(1) + "/GameRes.version?t=9"}).headers["x-cache"], "HIT");

    AssetsTest::WriteText(temp / "root/GameRes.version", "v2\n");
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen != "v2\n" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        seen = Http({.url = stack.EdgeUrl(1) + "/GameRes.version?t=10"}).body;
    }
    EXPECT_EQ(seen, "v2\n");
}

}  // namespace
}  // namespace CdnTest
