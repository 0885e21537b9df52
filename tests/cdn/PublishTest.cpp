// `gameres publish` and `gameres prune` against the nginx origin of deploy/: the upload order,
// what is skipped and copied, refusals that leave players on the old version, credentials that
// never show, the read-back, and kills at random points.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/assets/ManifestSignature.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/VersionRecord.h"
#include "platform/engine/Files.h"
#include "tests/cdn/CdnFixture.h"

namespace CdnTest {
namespace {

namespace fs = std::filesystem;

// Empties `folder`. After a killed publish the origin may still be finishing an upload it had
// received (nginx writes the body, then renames it into place), so a file can appear while the
// folder is being emptied: retry for a while instead of failing on "directory not empty".
void ClearFolder(const fs::path& folder) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::error_code error;
        for (const auto& item : fs::directory_iterator(folder, error)) {
            std::error_code ignored;
            fs::remove_all(item.path(), ignored);
        }
        if (!error && fs::is_empty(folder, error) && !error) return;
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("could not empty " + folder.string() + ": " + error.message());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// One origin (and one edge) for the whole file; every test starts from an empty origin root.
class PublishTest : public GameResTest::GameResFixture {
protected:
    static void SetUpTestSuite() {
        temp_ = new AssetsTest::TempDir;
        stack_ = new CdnStack(*temp_ / "state", *temp_ / "origin", 1);
    }
    static void TearDownTestSuite() {
        delete stack_;
        delete temp_;
    }
    void SetUp() override {
        GameResFixture::SetUp();
        ResetOrigin();
    }

    // An empty origin root, and the publishing account in the environment.
    void ResetOrigin() {
        ClearFolder(Stack().Root());
        ::setenv("TARMAC_PUBLISH_USER", "publisher", 1);
        ::setenv("TARMAC_PUBLISH_PASSWORD", Stack().Password().c_str(), 1);
    }

    static const CdnStack& Stack() { return *stack_; }
    std::string Origin() const { return Stack().OriginUrl(); }

    GameResTest::ProcessResult PublishTo(const std::string& url, const std::vector<std::string>& extra = {}) {
        return Publish(cdn, url, publicKeyFile, extra);
    }

    // What the origin sends players to, "" when nothing.
    std::string Announced() const {
        const auto answer = Http({.url = Origin() + "/GameRes.version"});
        return answer.status == 200 ? Assets::VersionFile::Parse(answer.body, "origin") : "";
    }

    // The announced version is whole: signed manifest, every file with its size and SHA-256.
    void ExpectAnnouncedVersionComplete() const {
        const std::string version = Announced();
        if (version.empty()) return;
        const auto manifest = Http({.url = Origin() + "/" + version + "/GameRes.manifest.json"});
        const auto signature = Http({.url = Origin() + "/" + version + "/GameRes.manifest.json.sig"});
        ASSERT_EQ(manifest.status, 200) << version;
        ASSERT_EQ(signature.status, 200) << version;
        ASSERT_TRUE(Assets::ManifestSignature::Verify(manifest.body, signature.body, AssetsTest::TestKeys().publicPem));
        const auto parsed = Assets::PackageManifest::Parse(manifest.body, "origin");
        for (const auto& entry : parsed.Entries()) {
            const auto file = Http({.url = Origin() + "/" + version + "/" + entry.fileName});
            EXPECT_EQ(file.status, 200) << entry.fileName;
            EXPECT_EQ(Assets::Sha256::OfBytes(file.body), entry.sha256) << entry.fileName;
        }
    }

    static int64_t Count(const std::string& out, const std::string& what) {
        std::smatch match;
        if (!std::regex_search(out, match, std::regex("(\\d+) " + what))) return -1;
        return std::stoll(match[1]);
    }

private:
    static AssetsTest::TempDir* temp_;
    static CdnStack* stack_;
};

AssetsTest::TempDir* PublishTest::temp_ = nullptr;
CdnStack* PublishTest::stack_ = nullptr;

std::string WithCredentials(const std::string& url, const std::string& user, const std::string& password) {
    return "http://" + user + ":" + password + "@" + url.substr(std::string("http://").size());
}

TEST_F(PublishTest, UploadsContentThenManifestAndSignatureThenRootRecordsWithTheVersionFileLast) {
    Build("v1", RandomFiles("art/", 6, 4096, 1));
    AssetsTest::WriteText(cdn / "app_config.json", "{\"forceUpdate\": false}\n");
    const auto result = PublishTo(Origin());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Announced(), "v1");
    ExpectAnnouncedVersionComplete();

    std::vector<std::string> puts;
    for (const auto& entry : Stack().AccessLog())
        if (entry.method == "PUT") puts.push_back(entry.path);
    ASSERT_EQ(puts.size(), 6u + 5u);
    const auto at = [&](const std::string& path) { return std::find(puts.begin(), puts.end(), path) - puts.begin(); };
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(puts[i].size(), std::string("/v1/").size() + 64 + 4) << puts[i];
    EXPECT_EQ(at("/v1/GameRes.manifest.json"), 6);
    EXPECT_EQ(at("/v1/GameRes.manifest.json.sig"), 7);
    EXPECT_EQ(at("/app_config.json"), 8);
    EXPECT_EQ(at("/GameRes.record.json"), 9) << "the signed record just before the plain version file";
    EXPECT_EQ(at("/GameRes.version"), 10);
}

// A command killed while it rewrote a root file leaves its temporary file beside it; that is no
// root file of the release, and the origin would serve it for good (prune never deletes root files).
TEST_F(PublishTest, TemporaryFilesOfKilledWritesAtTheRootAreNotPublished) {
    Build("v1", RandomFiles("art/", 2, 1024, 1));
    const std::string leftover = std::string("GameRes.record.json") + Engine::Files::TempMarker + "4242-0";
    AssetsTest::WriteText(cdn / leftover, "{\"package\": \"GameRes\", \"vers");
    const auto result = PublishTo(Origin());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Announced(), "v1");
    EXPECT_FALSE(fs::exists(Stack().Root() / leftover));
    for (const auto& entry : Stack().AccessLog()) EXPECT_NE(entry.path, "/" + leftover) << entry.method;
}

TEST_F(PublishTest, ARepeatedPublishSendsNothingAndUnchangedFilesAreCopiedOnTheOrigin) {
    auto files = RandomFiles("art/", 6, 4096, 1);
    Build("v1", files);
    ASSERT_EQ(PublishTo(Origin()).exitCode, 0);
    files["art/new.bin"] = "changed";
    Build("v2", files);
    const auto second = PublishTo(Origin());
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(Count(second.out, "files uploaded"), 1) << second.out;
    EXPECT_EQ(Count(second.out, "copied on the origin"), 6) << second.out;
    const auto third = PublishTo(Origin());
    ASSERT_EQ(third.exitCode, 0) << third.err;
    EXPECT_EQ(Count(third.out, "files uploaded"), 0) << third.out;
    EXPECT_EQ(Count(third.out, "already there"), 7) << third.out;
    EXPECT_EQ(Announced(), "v2");
    ExpectAnnouncedVersionComplete();
}

struct Refusal {
    const char* label;
    std::function<void(std::vector<std::string>& args, std::string& url)> arrange;
    const char* message;
};

TEST_F(PublishTest, RefusalsLeaveTheOriginOnTheOldVersionAndNeverShowThePassword) {
    const std::string password = Stack().Password();
    const std::vector<Refusal> cases = {
        {"a wrong password",
         [](auto&, std::string& url) { url = WithCredentials(url, "publisher", "wrong-password"); },
         "HTTP 401"},
        {"no password at all",
         [](auto&, std::string&) {
             ::unsetenv("TARMAC_PUBLISH_USER");
             ::unsetenv("TARMAC_PUBLISH_PASSWORD");
         },
         "set TARMAC_PUBLISH_USER and TARMAC_PUBLISH_PASSWORD"},
        {"plain http to another machine",
         [&](auto&, std::string& url) { url = "http://publisher:" + password + "@192.0.2.1:9/"; },
         "refusing to send the publishing password in plain http"},
        {"another key", [this](auto& args, std::string&) { args.back() = (temp / "other.pub").string(); },
         "does not verify"},
        {"a damaged local file",
         [this](auto&, std::string&) {
             for (const auto& item : fs::directory_iterator(cdn / "v2"))
                 if (item.path().extension() == ".bin") AssetsTest::WriteText(item.path(), "damaged");
         },
         "does not verify"},
        {"the origin holds another manifest for the version",
         [&](auto&, std::string&) {
             Http({.method = "PUT", .url = Origin() + "/v2/GameRes.manifest.json", .body = "{}", .user = "publisher",
                   .password = password});
         },
         "already holds another GameRes.manifest.json for version v2"},
        {"an edge as the target",
         [](auto&, std::string& url) { url = Stack().EdgeUrl(1); }, "takes no uploads"},
        {"a private key in the CDN folder",
         [this](auto&, std::string&) { fs::copy_file(keyFile, cdn / "gameres.key"); },
         "holds a private key"},
    };
    AssetsTest::WriteText(temp / "other.pub", Assets::ManifestSignature::GenerateKeyPair().publicPem);
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ResetOrigin();
        cdn = temp / ("cdn-" + std::to_string(index++));
        Build("v1", RandomFiles("art/", 3, 1024, 1));
        ASSERT_EQ(PublishTo(Origin()).exitCode, 0);
        Build("v2", RandomFiles("art/", 3, 1024, 2));
        std::vector<std::string> args{GAMERES_EXE, "publish", cdn.string(), "", "--pub", publicKeyFile};
        std::string url = Origin();
        c.arrange(args, url);
        args[3] = url;
        const auto result = GameResTest::RunProcess(args);
        EXPECT_EQ(result.exitCode, 1) << result.out;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ((result.out + result.err).find(password), std::string::npos) << "the password was shown";
        EXPECT_EQ((result.out + result.err).find("wrong-password"), std::string::npos) << "a password was shown";
        EXPECT_EQ(Announced(), "v1");
        ExpectAnnouncedVersionComplete();
    }
}

// What the origin's signed record announces: version and sequence.
std::pair<std::string, uint64_t> AnnouncedRecord(const std::string& origin) {
    const auto answer = Http({.url = origin + "/GameRes.record.json"});
    if (answer.status != 200) return {"", 0};
    const auto record = Assets::VersionRecord::Parse(answer.body, "origin");
    return {record.version, record.sequence};
}

// Devices refuse a record older than one they accepted, or another version under an accepted
// sequence: a publish from a folder whose record is such a one is refused before anything is
// sent, and a rollback (a new, higher sequence) still goes through.
TEST_F(PublishTest, ARecordOlderThanTheOriginsIsRefusedAndARollbackIsNot) {
    Build("v1", RandomFiles("art/", 3, 1024, 1));
    const fs::path stale = temp / "cdn-stale";
    fs::copy(cdn, stale, fs::copy_options::recursive);
    Build("v2", RandomFiles("art/", 3, 1024, 2));
    ASSERT_EQ(PublishTo(Origin()).exitCode, 0);
    ASSERT_EQ(AnnouncedRecord(Origin()), std::make_pair(std::string("v2"), uint64_t{2}));
    // Another folder whose second version has the origin's sequence, 2, for another version.
    const fs::path own = cdn;
    cdn = temp / "cdn-other";
    Build("w1", RandomFiles("art/", 3, 1024, 9));
    Build("w2", RandomFiles("art/", 3, 1024, 10));
    const fs::path other = cdn;
    cdn = own;

    const struct {
        const char* label;
        fs::path folder;
        const char* message;
    } cases[] = {
        {"a stale copy of the folder", stale, "has version v1 with sequence 1"},
        {"another folder under the same sequence", other, "has version w2 with sequence 2"},
    };
    const size_t requestsBefore = Stack().AccessLog().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto result = Publish(c.folder, Origin(), publicKeyFile, {});
        EXPECT_EQ(result.exitCode, 1) << result.out;
        EXPECT_NE(result.err.find("the origin announces version v2 with sequence 2"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(AnnouncedRecord(Origin()), std::make_pair(std::string("v2"), uint64_t{2}));
        EXPECT_EQ(Announced(), "v2");
    }
    for (size_t i = requestsBefore; i < Stack().AccessLog().size(); ++i)
        EXPECT_NE(Stack().AccessLog()[i].method, "PUT") << Stack().AccessLog()[i].path;

    ASSERT_EQ(GameResTest::RunProcess({GAMERES_EXE, "rollback", cdn.string(), "--to", "v1", "--key", keyFile}).exitCode, 0);
    const auto rollback = PublishTo(Origin());
    ASSERT_EQ(rollback.exitCode, 0) << rollback.err;
    EXPECT_EQ(AnnouncedRecord(Origin()), std::make_pair(std::string("v1"), uint64_t{3}));
    ExpectAnnouncedVersionComplete();
}

TEST_F(PublishTest, UsageErrorsExitWithTwo) {
    const std::string dir = cdn.string();
    fs::create_directories(cdn);
    const struct {
        const char* label;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"publish without an address", {"publish", dir, "--pub", publicKeyFile}, "url"},
        {"publish without a key", {"publish", dir, Origin()}, "--pub"},
        {"publish with no jobs", {"publish", dir, Origin(), "--pub", publicKeyFile, "--jobs", "0"}, "--jobs"},
        {"prune without --keep", {"prune", dir, Origin()}, "--keep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> argv{GAMERES_EXE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto result = GameResTest::RunProcess(argv);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

// Each step of a large publish reports its tenths on standard error (the uploads finish out of
// order, so a late count may stand for its tenth); standard output keeps the step lines and the
// summary last.
TEST_F(PublishTest, ALargePublishShowsItsProgressOnStandardError) {
    Build("v1", RandomFiles("art/", 120, 64, 5));
    const auto result = PublishTo(Origin());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const std::string step : {"checking files ", "sending files ", "reading back files "}) {
        SCOPED_TRACE(step);
        std::vector<int> counts;
        std::istringstream err(result.err);
        for (std::string line; std::getline(err, line);)
            if (line.starts_with("gameres publish: " + step)) counts.push_back(std::stoi(line.substr(17 + step.size())));
        EXPECT_GE(counts.size(), 5u) << result.err;
        EXPECT_LE(counts.size(), 10u) << result.err;
        EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << result.err;
        EXPECT_NE(result.err.find("gameres publish: " + step + "120/120 (100%)\n"), std::string::npos) << result.err;
    }
    std::vector<std::string> out;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    ASSERT_EQ(out.size(), 4u) << result.out;
    EXPECT_TRUE(out[0].starts_with("publishing GameRes version v1 (120 files) to ")) << out[0];
    EXPECT_TRUE(out[3].starts_with("published GameRes version v1: 120 files uploaded")) << out[3];
}

TEST_F(PublishTest, CredentialsMayComeInTheAddress) {
    ::unsetenv("TARMAC_PUBLISH_USER");
    ::unsetenv("TARMAC_PUBLISH_PASSWORD");
    Build("v1", RandomFiles("art/", 2, 1024, 1));
    const auto result = PublishTo(WithCredentials(Origin(), "publisher", Stack().Password()));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ((result.out + result.err).find(Stack().Password()), std::string::npos);
    EXPECT_EQ(Announced(), "v1");
}

TEST_F(PublishTest, ReadsTheVersionBackThroughAnEdge) {
    Build("through-edge", RandomFiles("art/", 3, 2048, 7));
    const auto result = PublishTo(Origin(), {"--verify-url", Stack().EdgeUrl(1)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("reading it back from " + Stack().EdgeUrl(1)), std::string::npos) << result.out;
    int viaEdge = 0;
    for (const auto& entry : Stack().AccessLog()) viaEdge += entry.edge == "edge1" && entry.path.starts_with("/through-edge/");
    EXPECT_GE(viaEdge, 5);  // manifest, signature and the three files
}

TEST_F(PublishTest, FailsWhenTheReaderServesAnotherVersion) {
    Build("v1", RandomFiles("art/", 2, 1024, 1));
    AssetsTest::WriteText(temp / "stale/GameRes.version", "v0\n");
    GameResTest::Nginx stale((temp / "stale").string(), (temp / "stale-nginx").string());
    const auto result = PublishTo(Origin(), {"--verify-url", stale.BaseUrl(), "--verify-timeout", "1"});
    EXPECT_EQ(result.exitCode, 1);
    // The stale reader holds no record of the new version (the record is read back first).
    EXPECT_NE(result.err.find(stale.BaseUrl() + "/GameRes.record.json: reads back HTTP 404 after publishing"),
              std::string::npos)
        << result.err;
}

// Kills the publish of v2 at random points, each time from an origin that announces a complete
// v1: whatever was sent, the origin announces v1 or a complete v2.
TEST_F(PublishTest, KilledAtRandomPointsNeverAnnouncesAVersionWhoseFilesAreNotAllThere) {
    Build("v1", RandomFiles("art/", 4, 1024, 1));
    ASSERT_EQ(PublishTo(Origin()).exitCode, 0);
    const fs::path snapshot = temp / "origin-v1";
    fs::copy(Stack().Root(), snapshot, fs::copy_options::recursive);
    const auto restore = [&] {
        ClearFolder(Stack().Root());
        fs::copy(snapshot, Stack().Root(), fs::copy_options::recursive);
    };
    Build("v2", RandomFiles("art/", 40, 128 * 1024, 2));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(PublishTo(Origin()).exitCode, 0);
    const auto full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

    std::mt19937 random(16);
    int caughtHalfWay = 0;
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        restore();
        GameResTest::Child publish({GAMERES_EXE, "publish", cdn.string(), Origin(), "--pub", publicKeyFile}, false);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (full.count() + 1)));
        publish.Signal(SIGKILL);
        publish.Wait();
        size_t uploaded = 0;
        if (fs::exists(Stack().Root() / "v2"))
            for ([[maybe_unused]] const auto& item : fs::directory_iterator(Stack().Root() / "v2")) ++uploaded;
        caughtHalfWay += uploaded > 0 && Announced() == "v1";
        ExpectAnnouncedVersionComplete();
    }
    EXPECT_GE(caughtHalfWay, 1) << "no kill landed while files were being sent";
}

TEST_F(PublishTest, ARunAfterAKillSkipsWhatIsThereAndFinishes) {
    Build("v1", RandomFiles("art/", 40, 128 * 1024, 3));
    {
        GameResTest::Child publish({GAMERES_EXE, "publish", cdn.string(), Origin(), "--pub", publicKeyFile, "--jobs", "1"},
                                   false);
        // Killed once a few files are on the origin (waiting at most 60 s).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            std::error_code ec;
            if (std::distance(fs::directory_iterator(Stack().Root() / "v1", ec), fs::directory_iterator()) >= 3) break;
            if (std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        publish.Signal(SIGKILL);
        publish.Wait();
    }
    EXPECT_EQ(Announced(), "");
    const auto result = PublishTo(Origin());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_GE(Count(result.out, "already there"), 1) << result.out;
    EXPECT_LT(Count(result.out, "files uploaded"), 40) << result.out;
    EXPECT_EQ(Announced(), "v1");
    ExpectAnnouncedVersionComplete();
}

TEST_F(PublishTest, PruneKeepsTheNewestAndTheAnnouncedVersions) {
    for (const char* version : {"v1", "v2", "v3"}) {
        Build(version, RandomFiles(std::string("art/") + version, 2, 1024, static_cast<unsigned>(version[1])));
        ASSERT_EQ(PublishTo(Origin()).exitCode, 0) << version;
    }
    // v4 is built but not published yet: the origin still sends players to v3.
    Build("v4", RandomFiles("art/v4", 2, 1024, 4));
    const auto prune = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{GAMERES_EXE, "prune", cdn.string(), Origin()};
        args.insert(args.end(), extra.begin(), extra.end());
        return GameResTest::RunProcess(args);
    };
    const auto dry = prune({"--keep", "1", "--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_NE(dry.out.find("would delete v2"), std::string::npos) << dry.out;
    EXPECT_TRUE(fs::exists(Stack().Root() / "v1"));
    // The newest by sequence, not by file time: v1's folder looks newest after a copy.
    fs::last_write_time(cdn / "v1" / "GameRes.manifest.json", fs::file_time_type::clock::now() + std::chrono::hours(1));
    const auto newest = prune({"--keep", "3", "--dry-run"});
    ASSERT_EQ(newest.exitCode, 0) << newest.err;
    EXPECT_NE(newest.out.find("would delete v1"), std::string::npos) << newest.out;
    EXPECT_EQ(newest.out.find("would delete v2"), std::string::npos) << newest.out;

    const auto result = prune({"--keep", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("kept v4 v3 (announced: v3)"), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(Stack().Root() / "v1"));
    EXPECT_FALSE(fs::exists(Stack().Root() / "v2"));
    EXPECT_EQ(Announced(), "v3");
    ExpectAnnouncedVersionComplete();
    EXPECT_TRUE(fs::exists(cdn / "v1")) << "the local folder is not the origin prune's to change";

    const auto again = prune({"--keep", "1"});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.out.find("already gone: v1"), std::string::npos) << again.out;
    EXPECT_EQ(prune({"--keep", "0"}).exitCode, 2);
}

// A publish stopped between the version record and the version file leaves the origin's record
// on the new version and its version file on the old one. Apps act on the record, so prune keeps
// what it names as well as what the version file names.
TEST_F(PublishTest, PruneKeepsWhatTheOriginsRecordAnnouncesWhenItsVersionFileLagsBehind) {
    for (const char* version : {"v1", "v2", "v3"}) {
        Build(version, RandomFiles(std::string("art/") + version, 2, 1024, static_cast<unsigned>(version[1])));
        ASSERT_EQ(PublishTo(Origin()).exitCode, 0) << version;
    }
    Http({.method = "PUT", .url = Origin() + "/GameRes.version", .body = "v2\n", .user = "publisher",
          .password = Stack().Password()});
    ASSERT_EQ(Announced(), "v2");
    ASSERT_EQ(AnnouncedRecord(Origin()).first, "v3");
    Build("v4", RandomFiles("art/v4", 2, 1024, 4));

    const auto result = GameResTest::RunProcess({GAMERES_EXE, "prune", cdn.string(), Origin(), "--keep", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("kept v4 v3 v2 (announced: v3, to older apps: v2)"), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(Stack().Root() / "v1"));
    for (const char* version : {"v2", "v3"}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(Http({.url = Origin() + "/" + version + "/GameRes.manifest.json"}).status, 200);
    }
    ExpectAnnouncedVersionComplete();
}

}  // namespace
}  // namespace CdnTest
