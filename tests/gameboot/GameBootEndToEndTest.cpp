// gameboot end to end: the real host and package tool, a loopback CDN with versions v1 and v2 of
// the sample game, checked from the host's log file and exit code.

#include "tests/gameboot/GameBootFixture.h"

#include "tests/support/HappyPathLog.h"

namespace {

using namespace GameBootTest;
namespace fs = std::filesystem;

TEST_F(GameBootEndToEnd, FirstBootDownloadsV2AndTheSecondDownloadsNothing) {
    auto app = AppFor("app-local", LocalCdn());
    auto first = RunGameBoot(app, "data-fresh", "--answers confirm");
    EXPECT_EQ(first.code, 0) << first.log << first.errors;
    EXPECT_NE(first.log.find("info [ResourceUpdate] 资源下载完成：5 个文件"), std::string::npos) << first.log;
    // The module and the world map change in part between v1 (built in) and v2: they come as patches.
    EXPECT_NE(first.log.find("info [ResourcePackage] GameRes v2: 4 of 5 files come as patches"), std::string::npos)
        << first.log;
    // The module's own log lines show that the downloaded code was loaded and ran, which the
    // download message alone would not.
    EXPECT_NE(first.log.find("info [Game.Hotfix] Initialize, module version 2"), std::string::npos);
    EXPECT_NE(first.log.find("info [Game.Hotfix] 资源包公告：版本 2 已更新"), std::string::npos);
    EXPECT_NE(first.log.find("info [Game.Hotfix] 登录界面已就绪"), std::string::npos);
    // Compared with an empty list rather than tested for emptiness, so that a failure prints the
    // offending entries.
    EXPECT_EQ(TestSupport::UnexpectedOnHappyPath(first.log), std::vector<std::string>{}) << "a happy path";

    // Reuses the data folder of the first run, which now holds v2. No answers are passed because
    // no download prompt is expected.
    auto second = RunGameBoot(app, "data-fresh", "");
    EXPECT_EQ(second.code, 0) << second.log << second.errors;
    EXPECT_NE(second.log.find("资源已是最新（version=v2），无需下载。"), std::string::npos) << second.log;
    EXPECT_EQ(second.log.find("资源下载完成"), std::string::npos);
    EXPECT_NE(second.log.find("info [Game.Hotfix] Initialize, module version 2"), std::string::npos);
    EXPECT_EQ(TestSupport::UnexpectedOnHappyPath(second.log), std::vector<std::string>{}) << "a happy path";
}

TEST_F(GameBootEndToEnd, CdnDownQuitsAfterTheFourthFailure) {
    // The port was bound and closed again, so connections to it are refused at once and the
    // attempts fail without waiting for a timeout.
    auto app = AppFor("app-down", "http://127.0.0.1:" + std::to_string(ClosedPort()));
    auto boot = RunGameBoot(app, "data-down", "--answers confirm,confirm,confirm");
    EXPECT_EQ(boot.code, 3) << boot.log << boot.errors;
    // The first attempt plus one retry for each of the three confirms gives 1 + 3 = 4 failures.
    // The searched text stops just before the attempt number, so it matches every attempt's line.
    EXPECT_EQ(Count(boot.log, "error [GameEntry] 资源更新失败（第 "), 4u) << boot.log;
    EXPECT_NE(boot.log.find("error [GameEntry] 已重试 3 次仍未成功，退出游戏。"), std::string::npos);
}

TEST_F(GameBootEndToEnd, CancellingTheDownloadPromptWithoutSkipQuits) {
    auto app = AppFor("app-local", LocalCdn());
    auto boot = RunGameBoot(app, "data-cancel", "--answers cancel");
    EXPECT_EQ(boot.code, 3) << boot.log << boot.errors;
    // Shows that the run got as far as the prompt, so that exit code 3 comes from the cancel and
    // not from an earlier failure, which ends with the same code.
    EXPECT_NE(boot.log.find("检测到待下载资源"), std::string::npos) << boot.log;
    EXPECT_EQ(boot.log.find("资源下载完成"), std::string::npos);
}

TEST_F(GameBootEndToEnd, FrameBoundAndUsageErrors) {
    auto app = AppFor("app-local", LocalCdn());
    // One frame is too few for a boot to finish. Code 4 sets this ending apart from a quit (3) and
    // a usage error (2).
    EXPECT_EQ(RunGameBoot(app, "data-bound", "", 1).code, 4);

    struct Case {
        const char* args;
        const char* message;
    };
    // Several values sit just outside a range: 0 where the minimum is 1, and 3601 where the
    // maximum is 3600. Others are numbers in form but still refused, such as nan, 1e-30 and the
    // fractions. The last case also covers the name=value spelling.
    const Case cases[] = {
        {"", "--app"},
        {"--app x --data y --answers confirm,yes", "--answers"},
        {"--app x --data y --fps -1", "--fps: \"-1\" is not 0 (as fast as possible) or a number of frames per second"},
        {"--app x --data y --fps nan", "--fps: \"nan\" is not 0"},
        {"--app x --data y --fps 1e-30", "--fps: \"1e-30\" is not 0"},
        {"--app x --data y --max-frames 0", "--max-frames: \"0\" is not a whole number of frames from 1 to"},
        {"--app x --data y --max-frames 1.5", "--max-frames: \"1.5\" is not a whole number"},
        {"--app x --data y --presenter tv", "--presenter"},
        {"--app x --data y --headless --presenter window", "--headless"},
        {"--app x --data y --presenter terminal --screenshot-dir shots", "--screenshot-dir"},
        {"--app x --data y --speed-floor 0", "--speed-floor: \"0\" is not a whole number of bytes per second from 1 to"},
        {"--app x --data y --speed-floor 4096.5", "--speed-floor: \"4096.5\" is not a whole number"},
        {"--app x --data y --speed-floor 99999999999", "\"99999999999\" is not a whole number"},
        {"--app x --data y --speed-floor-window abc", "--speed-floor-window: \"abc\" is not a whole number of seconds from 1 to 3600"},
        {"--app x --data y --speed-floor-window 3601", "--speed-floor-window: \"3601\""},
        {"--app x --data y --speed-floor-window=-1", "--speed-floor-window: \"-1\""},
    };
    for (auto& c : cases) {
        fs::path err = root_ / "usage.err";
        // Calls the program directly because RunGameBoot would add its own valid options. The
        // arguments stay unquoted so that the shell splits them into words, and the redirection
        // truncates the error file, so each case reads only its own message.
        int code = Shell(std::string(GAMEBOOT_EXE) + " " + c.args + " >/dev/null 2>" + Quote(err.string()));
        EXPECT_EQ(code, 2) << c.args;
        EXPECT_NE(ReadFile(err).find(c.message), std::string::npos) << c.args << ": " << ReadFile(err);
    }
}

// The rollback an attacker on the network path could once force: after v2 was downloaded, a CDN
// that announces the older, still validly signed v1. It is refused on every attempt (the resource
// stage fails as for any version failure) until the CDN is honest again; a publisher who wants v1
// back rolls back with the tool, under a new sequence, and the app boots it.
TEST_F(GameBootEndToEnd, AnOlderVersionIsRefusedUntilThePublisherRollsBack) {
    const std::string gameres = GAMERES_EXE;
    const std::string samples = SAMPLE_GAME_DIR;
    const std::string key = Quote((root_ / "keys/gameres.key").string());
    const fs::path cdn = root_ / "cdn-rollback";
    // Publishes a version into the shared CDN folder. Each build takes the next sequence number,
    // so v1 gets 1 and v2 gets 2.
    auto build = [&](const std::string& version) {
        return Shell(gameres + " build " + Quote(samples + "/assets/" + version) + " --out " + Quote(cdn.string()) +
                     " --version " + version + " --key " + key + " >/dev/null");
    };
    ASSERT_EQ(build("v1"), 0);
    // Must be read before v2 is built, because that build writes the same two files again.
    const std::string v1Record = ReadFile(cdn / "GameRes.record.json");
    const std::string v1Text = ReadFile(cdn / "GameRes.version");
    ASSERT_EQ(build("v2"), 0);
    const std::string v2Record = ReadFile(cdn / "GameRes.record.json");
    const std::string v2Text = ReadFile(cdn / "GameRes.version");
    // Stays up for the whole test while the files under it change, so each boot meets whatever the
    // folder announces at that moment.
    CdnServer server(cdn);
    ASSERT_GT(server.Port(), 0);
    auto app = AppFor("app-rollback", "http://127.0.0.1:" + std::to_string(server.Port()));
    // Swaps only the two files that announce the current version and leaves the package files
    // alone. Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the next boot.
    auto serve = [&](const std::string& record, const std::string& text) {
        std::ofstream(cdn / "GameRes.record.json", std::ios::trunc) << record;
        std::ofstream(cdn / "GameRes.version", std::ios::trunc) << text;
    };

    auto first = RunGameBoot(app, "data-rollback", "--answers confirm");
    ASSERT_EQ(first.code, 0) << first.log << first.errors;
    EXPECT_NE(first.log.find("info [Game.Hotfix] Initialize, module version 2"), std::string::npos) << first.log;
    // The host's record of the highest sequence it has accepted. It lies in the data folder, so
    // all the runs below must use the same one.
    const fs::path accepted = root_ / "data-rollback/Packages/GameRes.freshness.json";
    const std::string acceptedBefore = ReadFile(accepted);
    ASSERT_NE(acceptedBefore.find("\"sequence\": 2"), std::string::npos) << acceptedBefore;

    serve(v1Record, v1Text);
    // Three confirms allow three retries, so the announcement is refused four times in one run.
    auto refused = RunGameBoot(app, "data-rollback", "--answers confirm,confirm,confirm");
    EXPECT_EQ(refused.code, 3) << refused.log << refused.errors;
    EXPECT_EQ(Count(refused.log, "error [GameEntry] 资源更新失败（第 "), 4u) << refused.log;
    // The same count as above ties every failure to the version request and not to a later step of
    // the resource stage.
    EXPECT_EQ(Count(refused.log, "error [KestrelLauncher] RequestPackageVersion failed: "), 4u) << refused.log;
    EXPECT_NE(refused.log.find("version v1 has sequence 1, lower than the highest accepted sequence 2 (version v2)"),
              std::string::npos)
        << refused.log;
    EXPECT_EQ(refused.log.find("module version 1"), std::string::npos);
    EXPECT_EQ(ReadFile(accepted), acceptedBefore) << "the recorded sequence is untouched";

    // Sequence 2 equals the recorded one and is accepted: only a lower number is refused. That
    // nothing is downloaded shows that v2's local files outlasted the refused run.
    serve(v2Record, v2Text);
    auto honest = RunGameBoot(app, "data-rollback", "");
    EXPECT_EQ(honest.code, 0) << honest.log << honest.errors;
    EXPECT_NE(honest.log.find("资源已是最新（version=v2），无需下载。"), std::string::npos) << honest.log;

    // Announces v1 again under sequence 3. The host compares sequences and not version names, so 3
    // passes against the recorded 2, although the same v1 was refused above with sequence 1.
    ASSERT_EQ(Shell(gameres + " rollback " + Quote(cdn.string()) + " --to v1 --key " + key + " >/dev/null"), 0);
    auto rolledBack = RunGameBoot(app, "data-rollback", "--answers confirm");
    EXPECT_EQ(rolledBack.code, 0) << rolledBack.log << rolledBack.errors;
    EXPECT_NE(rolledBack.log.find("info [Game.Hotfix] Initialize, module version 1"), std::string::npos) << rolledBack.log;
    // The accepted rollback raises the recorded sequence, so v2's old record with sequence 2 would
    // now be the lower one.
    EXPECT_NE(ReadFile(accepted).find("\"sequence\": 3"), std::string::npos) << ReadFile(accepted);
}

}  // namespace
