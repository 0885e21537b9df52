// The gameres command line: usage errors and the help they name, key errors, build --help, keygen,
// trust, build, verify, install, serve (with and without a port), the progress of long work, and
// the record commands refresh, rollback, rotate, status and prune.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "platform/assets/TrustRoot.h"
#include "tests/gameres/GameResFixture.h"

using namespace GameResTest;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Runs the real gameres executable as a separate process and judges it from outside: its exit
// code, its two output streams and the files it leaves under the fixture's folders. Commands that
// finish go through Tool; a server that keeps running is held as a Child, which is read line by
// line and ended with SIGTERM. The exit codes form one scheme across the tests: 0 for success, 1
// for work that failed or was refused, 2 for a wrong command line. Inside the longer tests the
// steps depend on each other, since later commands work on the versions, keys and records that
// earlier ones left.
class CliTest : public GameResFixture {
protected:
    // Takes the arguments by value, so putting the program in front leaves the caller's list as it
    // was. The exit code is part of the result, so only commands that end by themselves belong
    // here; a serve that starts properly would keep the test waiting.
    ProcessResult Tool(std::vector<std::string> args) {
        args.insert(args.begin(), GAMERES_EXE);
        return RunProcess(args);
    }
};

}  // namespace

// Exit code 2 is kept for mistakes in the command line. The cases that name port 9 need no server
// there, because the missing option has to be reported first.
TEST_F(CliTest, UsageErrorsExitWithTwoAndNameTheSubcommandsHelp) {
    const std::string dir = temp.Str();
    // `message` is a fragment that must point at the wrong or missing argument, and `help` is the
    // advice that follows. Without a known subcommand the advice is the general help; otherwise it
    // is that subcommand's own.
    struct Case {
        const char* label;
        std::vector<std::string> args;
        const char* message;
        const char* help;
    } cases[] = {
        {"no command", {}, "subcommand", "Run 'gameres --help'."},
        {"unknown command", {"upload"}, "upload", "Run 'gameres --help'."},
        {"build without a version", {"build", dir, "--out", dir + "/cdn", "--key", keyFile}, "--version",
         "Run 'gameres build --help'."},
        {"build of a missing folder", {"build", dir + "/none", "--out", dir, "--version", "v1", "--key", keyFile}, "none",
         "Run 'gameres build --help'."},
        {"build with a missing key file", {"build", dir, "--out", dir, "--version", "v1", "--key", dir + "/no.key"},
         "no.key", "Run 'gameres build --help'."},
        {"keygen without a folder", {"keygen"}, "--out", "Run 'gameres keygen --help'."},
        {"serve on a bad port", {"serve", dir, "--port", "70000"}, "70000", "Run 'gameres serve --help'."},
        {"serve without a folder", {"serve"}, "dir", "Run 'gameres serve --help'."},
        {"verify without a key", {"verify", dir}, "--pub", "Run 'gameres verify --help'."},
        {"fail share above one", {"serve", dir, "--port", "0", "--fail-share", "2"}, "2", "Run 'gameres serve --help'."},
        {"install without a packaged files folder", {"install", dir, "--pub", publicKeyFile}, "--streaming-assets",
         "Run 'gameres install --help'."},
        {"publish without a key", {"publish", dir, "http://127.0.0.1:9/"}, "--pub", "Run 'gameres publish --help'."},
        {"prune without --keep", {"prune", dir, "http://127.0.0.1:9/"}, "--keep", "Run 'gameres prune --help'."},
        {"prune keeping nothing", {"prune", dir, "--keep", "0"}, "--keep", "Run 'gameres prune --help'."},
        {"refresh without a key", {"refresh", dir}, "--key", "Run 'gameres refresh --help'."},
        {"rollback without a target", {"rollback", dir, "--key", keyFile}, "--to", "Run 'gameres rollback --help'."},
        {"rotate without the new key", {"rotate", dir, "--from", keyFile}, "--to", "Run 'gameres rotate --help'."},
        {"trust without a key", {"trust", "--out", dir + "/x.trust"}, "--pub", "Run 'gameres trust --help'."},
    };
    for (const auto& c : cases) {
        auto result = Tool(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.label << "\n" << result.err;
        EXPECT_THAT(result.err, HasSubstr(c.message)) << c.label;
        EXPECT_THAT(result.err, HasSubstr(c.help)) << c.label;
    }
    // The table looks for fragments and would let extra output pass. This compares all of standard
    // error once, fixing the wording and that it is a single line.
    auto noKey = Tool({"build", dir, "--out", dir + "/cdn", "--version", "v1"});
    EXPECT_EQ(noKey.err, "gameres build: --key is required. Run 'gameres build --help'.\n");
}

// A key file of the wrong half, or no key at all, is refused with its path before any work.
TEST_F(CliTest, KeyErrorsNameTheFile) {
    // Gives the CDN folder a real version, so that verify, install and publish have something to
    // work on and the key is the only thing wrong with them.
    Build("v1", {{"a.bin", "aaaa"}});
    AssetsTest::WriteText(temp / "art/a.bin", "aaaa");
    // `out` and `sa` are only named here, not created. The checks after the loop depend on that:
    // if either exists by then, a command wrote something before it had checked its key.
    const std::string art = (temp / "art").string(), out = (temp / "out").string(), sa = (temp / "sa").string();
    // An ordinary asset doubles as the file that is no key. It exists, so it gets past the command
    // line check that stops a missing key file with exit code 2, and fails on its content with
    // exit code 1.
    const std::string notAKey = (temp / "art/a.bin").string();
    const std::string notPrivate = ": not an Ed25519 private key (gameres keygen writes gameres.key; gameres.pub is the public half)";
    const std::string notPublic = ": not an Ed25519 public key (gameres keygen writes gameres.pub; gameres.key is the private half)";
    const struct {
        const char* label;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"build given the public key", {"build", art, "--out", out, "--version", "v1", "--key", publicKeyFile},
         publicKeyFile + notPrivate},
        {"build given an asset", {"build", art, "--out", out, "--version", "v1", "--key", notAKey}, notAKey + notPrivate},
        {"verify given the private key", {"verify", cdn.string(), "--pub", keyFile}, keyFile + notPublic},
        {"verify given an asset", {"verify", cdn.string(), "--pub", notAKey}, notAKey + notPublic},
        {"install given the private key", {"install", cdn.string(), "--streaming-assets", sa, "--pub", keyFile},
         keyFile + notPublic},
        {"publish given the private key", {"publish", cdn.string(), "http://127.0.0.1:9/", "--pub", keyFile},
         keyFile + notPublic},
        // A file system error is said as the path and what went wrong with it.
        {"keygen into a file", {"keygen", "--out", notAKey}, notAKey + ": Not a directory"},
    };
    // The whole of standard error is compared, so the path must come first and nothing may follow
    // the reason. Standard output must stay empty, so that a script reading it never takes a
    // failure for a result.
    for (const auto& c : cases) {
        auto result = Tool(c.args);
        EXPECT_EQ(result.exitCode, 1) << c.label << "\n" << result.err;
        EXPECT_EQ(result.err, "gameres: " + c.message + "\n") << c.label;
        EXPECT_EQ(result.out, "") << c.label;
    }
    EXPECT_FALSE(fs::exists(out)) << "nothing built with a wrong key";
    EXPECT_FALSE(fs::exists(sa)) << "nothing installed with a wrong key";
}

TEST_F(CliTest, BuildHelpSaysWhatTheAssetsFolderHoldsAndWhatThePrefixIs) {
    auto help = Tool({"build", "--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err;
    // These are the file names and folders a packager has to get right, so the help must spell
    // them out. The prefix option is matched together with its default, the same prefix the built
    // manifest shows in the next test.
    for (const char* text : {"hotfix/hotfix_list.txt", "hotfix/<each listed name>", "shaders/ShaderPreload.asset",
                             "config/generated/full_json_runtime/", "config/configbytes/game/language/LanguageJson",
                             "UILanguageJson", "Rec_LanguagePackage_Zh", "extendhotfix/Rec_HotFix_LanguagePackage_Zh",
                             "--address-prefix TEXT=Assets/GameRes/",
                             "Added before each file's path under assets-dir to make its address",
                             "\"Assets/GameRes/shaders/Lit.shader\"", "samples/game/assets/v2", "docs/packaging.md"})
        EXPECT_THAT(help.out, HasSubstr(text));
}

TEST_F(CliTest, KeygenBuildVerifyAndInstall) {
    const std::string keys = (temp / "newkeys").string();
    ASSERT_EQ(Tool({"keygen", "--out", keys}).exitCode, 0);
    // Masks out the read bit for other users; the private key must not have it.
    EXPECT_EQ(fs::status(keys + "/gameres.key").permissions() & fs::perms::others_read, fs::perms::none);
    // A second keygen into the same folder must fail instead of overwriting: a replaced private
    // key could not be recovered, and nothing more could be signed with it.
    auto again = Tool({"keygen", "--out", keys});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_THAT(again.err, HasSubstr("already exists"));

    AssetsTest::WriteText(temp / "art/hotfix/hotfix_list.txt", "Game.Hotfix.dll\n");
    AssetsTest::WriteText(temp / "art/a.bin", "aaaa");
    const std::string art = (temp / "art").string(), out = (temp / "out").string();
    auto build = Tool({"build", art, "--out", out, "--version", "v1", "--key", keys + "/gameres.key"});
    ASSERT_EQ(build.exitCode, 0) << build.err;
    EXPECT_EQ(AssetsTest::ReadText(temp / "out/GameRes.version"), "v1\n");
    // No prefix was passed to the build, so the address in the manifest shows the default one
    // being put before the path under the assets folder.
    auto manifest = AssetsTest::ReadText(temp / "out/v1/GameRes.manifest.json");
    EXPECT_THAT(manifest, HasSubstr("\"Assets/GameRes/hotfix/hotfix_list.txt\""));

    // A published version is never built over, even from the same files; changed content needs a
    // new version name.
    auto duplicate = Tool({"build", art, "--out", out, "--version", "v1", "--key", keys + "/gameres.key"});
    EXPECT_EQ(duplicate.exitCode, 1);
    EXPECT_THAT(duplicate.err, HasSubstr("already exists"));
    auto badVersion = Tool({"build", art, "--out", out, "--version", "../v2", "--key", keys + "/gameres.key"});
    EXPECT_EQ(badVersion.exitCode, 1);
    EXPECT_THAT(badVersion.err, HasSubstr("invalid version"));
    // The output folder is temp/out, so "../v2" joined to it would land in temp/v2. Its absence
    // shows the name was refused before a folder was made.
    EXPECT_FALSE(fs::exists(temp / "v2"));

    // A second version shares unchanged files, but never a damaged earlier copy.
    std::string bin;
    // Of the two assets only a.bin has this extension, so there is one match. The same name is
    // looked up under v2 and v3 below, which relies on unchanged content getting the same file
    // name in each version.
    for (const auto& e : fs::directory_iterator(temp / "out/v1"))
        if (e.path().extension() == ".bin") bin = e.path().filename().string();
    // The damage keeps the length at four bytes, so a build that compared only names and sizes
    // would share the bad file. v2 must end up with "aaaa" from the assets folder.
    AssetsTest::WriteText(temp / "out/v1" / bin, "zzzz");
    auto v2 = Tool({"build", art, "--out", out, "--version", "v2", "--key", keys + "/gameres.key"});
    ASSERT_EQ(v2.exitCode, 0) << v2.err;
    EXPECT_EQ(AssetsTest::ReadText(temp / "out/v2" / bin), "aaaa");
    // Repairs v1 before building v3, so that this time there are good earlier copies to share and
    // the later installs of v1 succeed.
    AssetsTest::WriteText(temp / "out/v1" / bin, "aaaa");
    auto v3 = Tool({"build", art, "--out", out, "--version", "v3", "--key", keys + "/gameres.key"});
    EXPECT_THAT(v3.out, HasSubstr("shared with earlier versions"));
    // A link count above 1 means v3's file is another name for a file already on the disk, not a
    // copy.
    EXPECT_GT(fs::hard_link_count(temp / "out/v3" / bin), 1u);

    auto verify = Tool({"verify", out, "--pub", keys + "/gameres.pub"});
    EXPECT_EQ(verify.exitCode, 0) << verify.err;
    EXPECT_THAT(verify.out, HasSubstr("version v3")) << "the current version is the signed record's";
    // The same wrong key fails in two ways. Without --version the signed record is what gets
    // refused; with --version the named version's own signature fails, as the next command shows.
    auto wrongKey = Tool({"verify", out, "--pub", publicKeyFile});
    EXPECT_EQ(wrongKey.exitCode, 1);
    EXPECT_THAT(wrongKey.err, HasSubstr("which this app does not trust"));
    auto wrongKeyForV1 = Tool({"verify", out, "--pub", publicKeyFile, "--version", "v1"});
    EXPECT_EQ(wrongKeyForV1.exitCode, 1);
    EXPECT_THAT(wrongKeyForV1.err, HasSubstr("signature check failed"));

    // A damaged file is named; install refuses it and leaves the built-in package alone.
    const std::string sa = (temp / "sa").string();
    ASSERT_EQ(Tool({"install", out, "--streaming-assets", sa, "--pub", keys + "/gameres.pub", "--version", "v1"}).exitCode, 0);
    EXPECT_EQ(AssetsTest::ReadText(temp / "sa/GameRes/GameRes.version"), "v1\n");
    EXPECT_TRUE(fs::exists(temp / "sa/GameRes/GameRes.trust")) << "the app ships a trust root";
    // Installing over it swaps the folders and leaves nothing else beside them.
    ASSERT_EQ(Tool({"install", out, "--streaming-assets", sa, "--pub", keys + "/gameres.pub", "--version", "v3"}).exitCode, 0);
    EXPECT_EQ(AssetsTest::ReadText(temp / "sa/GameRes/GameRes.version"), "v3\n");
    EXPECT_FALSE(fs::exists(temp / "sa/GameRes/v1")) << "the old package is gone";
    // Lists everything next to the package, so that a temporary or set-aside folder left over from
    // the swap makes the comparison fail.
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(temp / "sa")) beside.push_back(e.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"GameRes"});
    // Puts v1 back as the installed package. The refused install at the end is also of v1, and its
    // check reads the asset from the v1 folder installed here.
    ASSERT_EQ(Tool({"install", out, "--streaming-assets", sa, "--pub", keys + "/gameres.pub", "--version", "v1"}).exitCode, 0);
    std::string file;
    for (const auto& e : fs::directory_iterator(temp / "out/v1"))
        if (e.path().extension() == ".bin") file = e.path().string();
    // Again four bytes for four, so only the hash can tell. v3 may hold this same file through a
    // hard link, so no step after this should count on v3 being intact.
    AssetsTest::WriteText(file, "bbbb");
    auto damaged = Tool({"verify", out, "--pub", keys + "/gameres.pub", "--version", "v1"});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_THAT(damaged.err, HasSubstr(fs::path(file).filename().string()));
    EXPECT_THAT(damaged.err, HasSubstr("SHA-256"));
    auto refused = Tool({"install", out, "--streaming-assets", sa, "--pub", keys + "/gameres.pub", "--version", "v1"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("refusing to install"));
    // The installed asset still has its old content, so the refusal came before anything in the
    // app's folder was replaced.
    EXPECT_EQ(AssetsTest::ReadText(temp / "sa/GameRes" / "v1" / fs::path(file).filename()), "aaaa");
}

TEST_F(CliTest, BuildMakesPatchesAndVerifyAppliesThem) {
    const std::string key = keyFile, out = (temp / "out").string();
    const std::string atlas = AssetsTest::RandomBytes(400000, 3);
    std::string changed = atlas;
    // Overwrites 2000 of 400000 bytes, half a percent, without changing the size. Nearly all of
    // the old content can be reused, which makes a patch worth producing.
    changed.replace(1000, 2000, AssetsTest::RandomBytes(2000, 4));
    // Each version gets its own assets folder, so building one does not disturb the input of
    // another. `extra` carries options that only some builds need.
    const auto build = [&](const std::string& version, const std::string& content, std::vector<std::string> extra = {}) {
        AssetsTest::WriteText(temp / ("art-" + version) / "atlas.bin", content);
        std::vector<std::string> args{"build", (temp / ("art-" + version)).string(), "--out", out, "--version", version,
                                      "--key", key};
        args.insert(args.end(), extra.begin(), extra.end());
        return Tool(args);
    };
    ASSERT_EQ(build("v1", atlas).exitCode, 0);
    auto v2 = build("v2", changed);
    ASSERT_EQ(v2.exitCode, 0) << v2.err;
    EXPECT_THAT(v2.out, HasSubstr("patches from v1: 1 made"));
    // Zero earlier versions to patch from turns patches off, though v1 and v2 are both there.
    // Neither the summary nor the manifest may then mention them.
    auto v3 = build("v3", atlas + "tail", {"--patch-from", "0"});
    ASSERT_EQ(v3.exitCode, 0) << v3.err;
    EXPECT_THAT(v3.out, testing::Not(HasSubstr("patches from")));
    EXPECT_EQ(std::count(v2.out.begin(), v2.out.end(), '\n'), 1) << "one summary line: " << v2.out;
    EXPECT_THAT(AssetsTest::ReadText(temp / "out/v3/GameRes.manifest.json"), testing::Not(HasSubstr("\"patches\"")));

    // Applying the patch needs the content it starts from, which verify finds in v1 in the same
    // folder. Removing v1 before this step would change the count in brackets.
    auto verify = Tool({"verify", out, "--pub", publicKeyFile, "--version", "v2"});
    ASSERT_EQ(verify.exitCode, 0) << verify.err;
    EXPECT_THAT(verify.out, HasSubstr("1 patches (1 applied to their old content)"));

    // The status of v3 (no patches): devices on v2 and v1 download it whole.
    auto status = Tool({"status", out});
    ASSERT_EQ(status.exitCode, 0) << status.err;
    EXPECT_THAT(status.out, HasSubstr("patches of v3:\n  devices on v2: 1 files to download, 0 as patches"));
    // A prune keeps the patch files the versions it keeps list.
    ASSERT_EQ(Tool({"prune", out, "--keep", "3"}).exitCode, 0);
    EXPECT_EQ(Tool({"verify", out, "--pub", publicKeyFile, "--version", "v2"}).exitCode, 0);

    // A patch that no longer gives the asset is named, whether its bytes or its old content are wrong.
    fs::path patch;
    for (const auto& e : fs::directory_iterator(temp / "out/v2"))
        if (e.path().extension() == ".patch") patch = e.path();
    const std::string good = AssetsTest::ReadText(patch);
    // Cuts the patch to half its length. The error must name both the patch file and the asset
    // address it was meant to produce.
    AssetsTest::WriteText(patch, good.substr(0, good.size() / 2));
    auto damaged = Tool({"verify", out, "--pub", publicKeyFile, "--version", "v2"});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_THAT(damaged.err, HasSubstr(patch.filename().string()));
    EXPECT_THAT(damaged.err, HasSubstr("patch of Assets/GameRes/atlas.bin"));
}

TEST_F(CliTest, ServeWithoutAPortPicksAFreeOneAndPrintsItFirst) {
    AssetsTest::WriteText(cdn / "GameRes.version", "v7\n");
    Child serve({GAMERES_EXE, "serve", cdn.string()});
    // Reading the line also serves as the wait for the server: no request is sent until the port
    // has been printed.
    const std::string first = serve.ReadLine();
    ASSERT_FALSE(first.empty());
    // The first line must be digits and nothing else, so that a script can use it as the port
    // directly. The sentence for people comes on the second line.
    EXPECT_EQ(first.find_first_not_of("0123456789"), std::string::npos) << first;
    const int port = std::stoi(first);
    EXPECT_GT(port, 0);
    EXPECT_EQ(serve.ReadLine(), "serving " + cdn.string() + " on http://127.0.0.1:" + first + "/");
    EXPECT_EQ(HttpGet("http://127.0.0.1:" + first + "/GameRes.version"), "v7\n");
    serve.Signal(SIGTERM);
    // Exit code 0 after SIGTERM means the server handled the signal and ended in order.
    EXPECT_EQ(serve.Wait(), 0);
}

TEST_F(CliTest, ServePrintsItsPortFirstAndServesRanges) {
    AssetsTest::WriteText(cdn / "GameRes.version", "v7\n");
    AssetsTest::WriteText(cdn / "v7/data.bin", "0123456789");
    Child serve({GAMERES_EXE, "serve", cdn.string(), "--port", "0"});
    const std::string first = serve.ReadLine();
    const int port = std::stoi(first);
    // Port 0 asks for a free port, so the number printed must be the one really in use, not the 0
    // that was passed.
    ASSERT_GT(port, 0) << first;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(HttpGet(base + "/GameRes.version"), "v7\n");
    EXPECT_EQ(HttpGet(base + "/v7/data.bin"), "0123456789");
    // If the server followed "..", this path would lead back into the served folder, to a version
    // file that exists. An empty answer therefore cannot be put down to a missing file.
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

// A port another server listens on is refused: sharing it would hand that server's clients to
// this folder, one connection in two.
TEST_F(CliTest, ServeRefusesAPortAnotherServerListensOn) {
    AssetsTest::WriteText(cdn / "GameRes.version", "v7\n");
    Child first({GAMERES_EXE, "serve", cdn.string()});
    const std::string port = first.ReadLine();
    ASSERT_FALSE(port.empty());
    // Its standard output stays empty when it is refused; a port line means it is serving.
    Child second({GAMERES_EXE, "serve", cdn.string(), "--port", port});
    const std::string line = second.ReadLine();
    // Only needed when the test is failing: a second server that did start would run on, and the
    // Wait below would not return.
    if (!line.empty()) second.Signal(SIGTERM);
    EXPECT_EQ(line, "") << "a second server listens on " << port;
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_EQ(HttpGet("http://127.0.0.1:" + port + "/GameRes.version"), "v7\n") << "the first one still serves";
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
}

// A dry run that cannot read a version's manifest on the origin fails naming it, rather than
// reporting the version gone.
TEST_F(CliTest, PruneDryRunFailsWhenTheOriginCannotTellWhatItHas) {
    Build("v1", {{"a.bin", "one"}});
    Build("v2", {{"a.bin", "two"}});
    // Only v1's manifest request fails. With --keep 1 the newer v2 stays, so v1 is the version the
    // dry run has to ask the origin about.
    Child serve({GAMERES_EXE, "serve", cdn.string(), "--fail-share", "1", "--fault-path", "v1/GameRes.manifest.json"});
    const std::string origin = "http://127.0.0.1:" + serve.ReadLine() + "/";
    // No retries, so the first HTTP 500 is final and the test does not sit through repeated
    // attempts.
    auto dry = Tool({"prune", cdn.string(), origin, "--keep", "1", "--dry-run", "--retries", "0"});
    EXPECT_EQ(dry.exitCode, 1) << dry.out;
    EXPECT_THAT(dry.err, HasSubstr(origin + "v1/GameRes.manifest.json: cannot tell whether the origin has it: HTTP 500"));
    EXPECT_THAT(dry.out, testing::Not(HasSubstr("already gone"))) << "a failed request is not an absent version";
    serve.Signal(SIGTERM);
    EXPECT_EQ(serve.Wait(), 0);
}

namespace {

// The lines of `text` that start with `prefix`, without it.
std::vector<std::string> LinesAfter(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Keeps the order of the lines, repeats included. For example "gameres verify: checking files
    // 15/150 (10%)" with the prefix "gameres verify: checking files " gives "15/150 (10%)".
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix)) lines.push_back(line.substr(prefix.size()));
    return lines;
}

}  // namespace

// Without a terminal, long work writes a line at each tenth on standard error; the summary stays
// the one line on standard output, and a small package stays quiet.
TEST_F(CliTest, LongWorkShowsProgressLinesOnStandardErrorWithoutATerminal) {
    // With 150 files each tenth falls on a whole count, 15 files, so the expected lines need no
    // rounding.
    for (int i = 0; i < 150; ++i) AssetsTest::WriteText(temp / "big" / ("f" + std::to_string(i) + ".txt"), std::to_string(i));
    AssetsTest::WriteText(temp / "small/a.txt", "a");
    const std::string big = (temp / "big").string(), out = (temp / "out").string();
    std::vector<std::string> tenths;
    // For example, tenth 3 gives "45/150 (30%)".
    for (int tenth = 1; tenth <= 10; ++tenth)
        tenths.push_back(std::to_string(tenth * 15) + "/150 (" + std::to_string(tenth * 10) + "%)");
    // The order of the cases matters: verify is given no version and checks the current one, so
    // each verify has to follow its own build and come before the next.
    const struct {
        const char* label;
        std::vector<std::string> args;
        // For the small packages the prefix stops after the command's name, so any line the
        // command writes there would count against the empty list, not just a progress line.
        const char* progress;
        const char* summary;
        std::vector<std::string> lines;
    } cases[] = {
        {"build", {"build", big, "--out", out, "--version", "v1", "--key", keyFile}, "gameres build: packaging files ",
         "built GameRes version v1: 150 assets", tenths},
        {"verify", {"verify", out, "--pub", publicKeyFile}, "gameres verify: checking files ",
         "ok: GameRes version v1, 150 assets", tenths},
        {"build of a small package", {"build", (temp / "small").string(), "--out", out, "--version", "v2", "--key", keyFile},
         "gameres build: ", "built GameRes version v2: 1 assets", {}},
        {"verify of a small package", {"verify", out, "--pub", publicKeyFile}, "gameres verify: ",
         "ok: GameRes version v2, 1 assets", {}},
    };
    for (const auto& c : cases) {
        auto result = Tool(c.args);
        ASSERT_EQ(result.exitCode, 0) << c.label << "\n" << result.err;
        // Comparing the whole list catches a missing, doubled or misplaced tenth as well as wrong
        // numbers.
        EXPECT_EQ(LinesAfter(result.err, c.progress), c.lines) << c.label << "\n" << result.err;
        EXPECT_THAT(result.out, testing::StartsWith(c.summary)) << c.label;
        EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << c.label << "\n" << result.out;
    }
}

// Follows one folder through its signed records. Each successful publishing command raises the
// sequence by one: builds 1 and 2, refresh 3, rollback 4, rotate 5. The refused commands in
// between must not use up a number, and a publishing command added in the middle shifts all the
// later ones.
TEST_F(CliTest, RecordCommandsRefreshRollBackRotateShowAndPrune) {
    const std::string a = (temp / "key-a").string(), b = (temp / "key-b").string();
    ASSERT_EQ(Tool({"keygen", "--out", a}).exitCode, 0);
    auto keygenB = Tool({"keygen", "--out", b});
    ASSERT_EQ(keygenB.exitCode, 0);
    EXPECT_THAT(keygenB.out, testing::MatchesRegex(".*\\(key [0-9a-f]{64}\\)\n"));
    const std::string trust = (temp / "app/GameRes.trust").string();
    auto trusted = Tool({"trust", "--pub", a + "/gameres.pub", "--pub", b + "/gameres.pub", "--out", trust});
    ASSERT_EQ(trusted.exitCode, 0) << trusted.err;
    // Reads the file back with the platform's own parser, so what the tool writes is checked
    // against the code that loads a trust root.
    EXPECT_EQ(Assets::TrustRoot::Parse(AssetsTest::ReadText(trust), trust).Keys().size(), 2u);

    const std::string out = (temp / "out").string();
    AssetsTest::WriteText(temp / "art1/a.txt", "one");
    AssetsTest::WriteText(temp / "art2/a.txt", "two");
    ASSERT_EQ(Tool({"build", (temp / "art1").string(), "--out", out, "--version", "v1", "--key", a + "/gameres.key",
                    "--expires", "14d", "--trust", trust}).exitCode, 0);
    // Gives no expiry, unlike the build of v1. The status below must still show about 14 days,
    // carried over from the previous record.
    ASSERT_EQ(Tool({"build", (temp / "art2").string(), "--out", out, "--version", "v2", "--key", a + "/gameres.key"}).exitCode, 0);
    auto badExpiry = Tool({"refresh", out, "--key", a + "/gameres.key", "--expires", "2w"});
    EXPECT_EQ(badExpiry.exitCode, 1);
    EXPECT_THAT(badExpiry.err, HasSubstr("expected a number of days or hours"));

    auto status = Tool({"status", out});
    ASSERT_EQ(status.exitCode, 0) << status.err;
    EXPECT_THAT(status.out, HasSubstr("current version: v2 (sequence 2)"));
    // Some time has passed since the build, so slightly less than 14 days remain; 13 or 14 is
    // accepted, whichever way the rest is rounded.
    EXPECT_THAT(status.out, testing::ContainsRegex("expires: .*\\(in 1[34] days\\)")) << "the build kept v1's validity period";
    EXPECT_THAT(status.out, HasSubstr("  v1  sequence 1, 1 assets, 3 bytes"));
    EXPECT_THAT(status.out, HasSubstr("* v2  sequence 2"));

    // A refresh signs a new record for the same version, so v2 stays current while its sequence
    // goes from 2 to 3.
    auto refresh = Tool({"refresh", out, "--key", a + "/gameres.key", "--no-expiry"});
    EXPECT_THAT(refresh.out, HasSubstr("refreshed GameRes version v2: sequence 3\n"));
    // The version goes back but the sequence goes on rising, to 4: it orders the records, not the
    // versions.
    auto rollback = Tool({"rollback", out, "--to", "v1", "--key", a + "/gameres.key"});
    EXPECT_THAT(rollback.out, HasSubstr("rolled GameRes back to version v1: sequence 4"));
    EXPECT_EQ(AssetsTest::ReadText(temp / "out/GameRes.version"), "v1\n") << "older clients follow the rollback too";
    auto again = Tool({"rollback", out, "--to", "v1", "--key", a + "/gameres.key"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_THAT(again.err, HasSubstr("already the current version"));

    auto rotate = Tool({"rotate", out, "--from", a + "/gameres.key", "--to", b + "/gameres.key", "--trust", trust});
    ASSERT_EQ(rotate.exitCode, 0) << rotate.err;
    EXPECT_THAT(rotate.out, HasSubstr("(rotation 1); version v1 re-signed: sequence 5"));
    // Passes the public half of key A alone as the trust. The current record is signed with key B,
    // so this can only succeed by following the rotation from A to B.
    auto verify = Tool({"verify", out, "--trust", a + "/gameres.pub"});
    EXPECT_EQ(verify.exitCode, 0) << verify.err << "an app of key A follows the rotation";
    EXPECT_THAT(verify.out, HasSubstr("sequence 5, signed by"));
    EXPECT_THAT(Tool({"status", out}).out, HasSubstr("key rotations: 1 (signing key"));
    // Once rotated away from, key A may no longer sign for this folder, even though it is the key
    // the folder began with.
    auto oldKey = Tool({"refresh", out, "--key", a + "/gameres.key"});
    EXPECT_EQ(oldKey.exitCode, 1);
    EXPECT_THAT(oldKey.err, HasSubstr("the last key of its rotations"));

    // One publishing command at a time on a folder.
    {
        // Opened without O_CREAT, so the lock file must already be there from the commands above.
        // The lock belongs to this open file, so the child process, which opens the file for
        // itself, finds it taken until the close.
        const int fd = ::open((temp / "out/.gameres.lock").c_str(), O_RDWR);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        // Signs with key B, the valid one by now; with key A the command could fail for its key
        // and the lock would go untested.
        auto locked = Tool({"refresh", out, "--key", b + "/gameres.key"});
        EXPECT_EQ(locked.exitCode, 1);
        EXPECT_THAT(locked.err, HasSubstr("another gameres command is publishing to this folder"));
        ::close(fd);
    }

    // v1 is the one kept although v2 was built later, because the rollback made v1 current.
    // Choosing by build order would delete the version that clients are being sent to.
    auto prune = Tool({"prune", out, "--keep", "1"});
    ASSERT_EQ(prune.exitCode, 0) << prune.err;
    EXPECT_THAT(prune.out, HasSubstr("kept v1; removed 1 versions v2"));
    EXPECT_FALSE(fs::exists(temp / "out/v2"));
    // What remains must still verify against the trust root of both keys, so the prune left the
    // record and the rotation usable.
    EXPECT_EQ(Tool({"verify", out, "--trust", trust}).exitCode, 0);
}
