// The gameres command line: usage errors, keygen, build, verify, install and serve.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include "tests/gameres/GameResFixture.h"

using namespace GameResTest;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

class CliTest : public GameResFixture {
protected:
    ProcessResult Tool(std::vector<std::string> args) {
        args.insert(args.begin(), GAMERES_EXE);
        return RunProcess(args);
    }
};

}  // namespace

TEST_F(CliTest, UsageErrorsExitWithTwoAndAMessage) {
    const std::string dir = temp.Str();
    struct Case {
        const char* label;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"no command", {}, "subcommand"},
        {"unknown command", {"upload"}, "upload"},
        {"build without a version", {"build", dir, "--out", dir + "/cdn", "--key", keyFile}, "--version"},
        {"build of a missing folder", {"build", dir + "/none", "--out", dir, "--version", "v1", "--key", keyFile}, "none"},
        {"serve on a bad port", {"serve", dir, "--port", "70000"}, "70000"},
        {"serve without a port", {"serve", dir}, "--port"},
        {"verify without a key", {"verify", dir}, "--pub"},
        {"fail share above one", {"serve", dir, "--port", "0", "--fail-share", "2"}, "2"},
    };
    for (const auto& c : cases) {
        auto result = Tool(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.label << "\n" << result.err;
        EXPECT_THAT(result.err, HasSubstr(c.message)) << c.label;
    }
}

TEST_F(CliTest, KeygenBuildVerifyAndInstall) {
    const std::string keys = (temp / "newkeys").string();
    ASSERT_EQ(Tool({"keygen", "--out", keys}).exitCode, 0);
    EXPECT_EQ(fs::status(keys + "/gameres.key").permissions() & fs::perms::others_read, fs::perms::none);
    auto again = Tool({"keygen", "--out", keys});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_THAT(again.err, HasSubstr("already exists"));

    AssetsTest::WriteText(temp / "art/hotfix/hotfix_list.txt", "Game.Hotfix.dll\n");
    AssetsTest::WriteText(temp / "art/a.bin", "aaaa");
    const std::string art = (temp / "art").string(), out = (temp / "out").string();
    auto build = Tool({"build", art, "--out", out, "--version", "v1", "--key", keys + "/gameres.key"});
    ASSERT_EQ(build.exitCode, 0) << build.err;
    EXPECT_EQ(AssetsTest::ReadText(temp / "out/GameRes.version"), "v1\n");
    auto manifest = AssetsTest::ReadText(temp / "out/v1/GameRes.manifest.json");
    EXPECT_THAT(manifest, HasSubstr("\"Assets/GameRes/hotfix/hotfix_list.txt\""));

    auto duplicate = Tool({"build", art, "--out", out, "--version", "v1", "--key", keys + "/gameres.key"});
    EXPECT_EQ(duplicate.exitCode, 1);
    EXPECT_THAT(duplicate.err, HasSubstr("already exists"));
    auto badVersion = Tool({"build", art, "--out", out, "--version", "../v2", "--key", keys + "/gameres.key"});
    EXPECT_EQ(badVersion.exitCode, 1);
    EXPECT_THAT(badVersion.err, HasSubstr("invalid version"));
    EXPECT_FALSE(fs::exists(temp / "v2"));

    // A second version shares unchanged files, but never a damaged earlier copy.
    std::string bin;
    for (const auto& e : fs::directory_iterator(temp / "out/v1"))
        if (e.path().extension() == ".bin") bin = e.path().filename().string();
    AssetsTest::WriteText(temp / "out/v1" / bin, "zzzz");
    auto v2 = Tool({"build", art, "--out", out, "--version", "v2", "--key", keys + "/gameres.key"});
    ASSERT_EQ(v2.exitCode, 0) << v2.err;
    EXPECT_EQ(AssetsTest::ReadText(temp / "out/v2" / bin), "aaaa");
    AssetsTest::WriteText(temp / "out/v1" / bin, "aaaa");
    auto v3 = Tool({"build", art, "--out", out, "--version", "v3", "--key", keys + "/gameres.key"});
    EXPECT_THAT(v3.out, HasSubstr("shared with earlier versions"));
    EXPECT_GT(fs::hard_link_count(temp / "out/v3" / bin), 1u);
    AssetsTest::WriteText(temp / "out/GameRes.version", "v1\n");

    auto verify = Tool({"verify", out, "--pub", keys + "/gameres.pub"});
    EXPECT_EQ(verify.exitCode, 0) << verify.err;
    auto wrongKey = Tool({"verify", out, "--pub", publicKeyFile});
    EXPECT_EQ(wrongKey.exitCode, 1);
    EXPECT_THAT(wrongKey.err, HasSubstr("signature check failed"));

    // A damaged file is named; install refuses it and leaves the built-in package alone.
    const std::string sa = (temp / "sa").string();
    ASSERT_EQ(Tool({"install", out, "--streaming-assets", sa, "--pub", keys + "/gameres.pub"}).exitCode, 0);
    EXPECT_EQ(AssetsTest::ReadText(temp / "sa/GameRes/GameRes.version"), "v1\n");
    EXPECT_TRUE(fs::exists(temp / "sa/GameRes/GameRes.pub"));
    std::string file;
    for (const auto& e : fs::directory_iterator(temp / "out/v1"))
        if (e.path().extension() == ".bin") file = e.path().string();
    AssetsTest::WriteText(file, "bbbb");
    auto damaged = Tool({"verify", out, "--pub", keys + "/gameres.pub"});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_THAT(damaged.err, HasSubstr(fs::path(file).filename().string()));
    EXPECT_THAT(damaged.err, HasSubstr("SHA-256"));
    auto refused = Tool({"install", out, "--streaming-assets", sa, "--pub", keys + "/gameres.pub"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("refusing to install"));
    EXPECT_EQ(AssetsTest::ReadText(temp / "sa/GameRes" / "v1" / fs::path(file).filename()), "aaaa");
}

TEST_F(CliTest, ServePrintsItsPortFirstAndServesRanges) {
    AssetsTest::WriteText(cdn / "GameRes.version", "v7\n");
    AssetsTest::WriteText(cdn / "v7/data.bin", "0123456789");
    Child serve({GAMERES_EXE, "serve", cdn.string(), "--port", "0"});
    const std::string first = serve.ReadLine();
    const int port = std::stoi(first);
    ASSERT_GT(port, 0) << first;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(HttpGet(base + "/GameRes.version"), "v7\n");
    EXPECT_EQ(HttpGet(base + "/v7/data.bin"), "0123456789");
    EXPECT_EQ(HttpGet(base + "/../" + cdn.filename().string() + "/GameRes.version"), "") << "nothing above the folder";
    serve.Signal(SIGTERM);
    EXPECT_EQ(serve.Wait(), 0);

    // The fault flags reach the server: every file request fails, the version file does not.
    Child faulty({GAMERES_EXE, "serve", cdn.string(), "--port", "0", "--fail-share", "1", "--fault-path", ".bin"});
    const std::string faultyBase = "http://127.0.0.1:" + faulty.ReadLine();
    EXPECT_EQ(HttpGet(faultyBase + "/GameRes.version"), "v7\n");
    EXPECT_EQ(HttpGet(faultyBase + "/v7/data.bin"), "") << "answered with 500";
    faulty.Signal(SIGTERM);
    EXPECT_EQ(faulty.Wait(), 0);
}
