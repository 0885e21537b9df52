// gameboot end to end: the real host and package tool, a loopback CDN with versions v1 and v2 of
// the sample game, checked from the host's log file and exit code.

#include "tests/gameboot/GameBootFixture.h"

namespace {

using namespace GameBootTest;
namespace fs = std::filesystem;

TEST_F(GameBootEndToEnd, FirstBootDownloadsV2AndTheSecondDownloadsNothing) {
    auto app = AppFor("app-local", LocalCdn());
    auto first = RunGameBoot(app, "data-fresh", "--answers confirm");
    EXPECT_EQ(first.code, 0) << first.log << first.errors;
    EXPECT_NE(first.log.find("info [ResourceUpdate] 资源下载完成：4 个文件"), std::string::npos) << first.log;
    EXPECT_NE(first.log.find("info [Game.Hotfix] Initialize, module version 2"), std::string::npos);
    EXPECT_NE(first.log.find("info [Game.Hotfix] 资源包公告：版本 2 已更新"), std::string::npos);
    EXPECT_NE(first.log.find("info [Game.Hotfix] 登录界面已就绪"), std::string::npos);

    auto second = RunGameBoot(app, "data-fresh", "");
    EXPECT_EQ(second.code, 0) << second.log << second.errors;
    EXPECT_NE(second.log.find("资源已是最新（version=v2），无需下载。"), std::string::npos) << second.log;
    EXPECT_EQ(second.log.find("资源下载完成"), std::string::npos);
    EXPECT_NE(second.log.find("info [Game.Hotfix] Initialize, module version 2"), std::string::npos);
}

TEST_F(GameBootEndToEnd, CdnDownQuitsAfterTheFourthFailure) {
    auto app = AppFor("app-down", "http://127.0.0.1:" + std::to_string(ClosedPort()));
    auto boot = RunGameBoot(app, "data-down", "--answers confirm,confirm,confirm");
    EXPECT_EQ(boot.code, 3) << boot.log << boot.errors;
    EXPECT_EQ(Count(boot.log, "error [GameEntry] 资源更新失败（第 "), 4u) << boot.log;
    EXPECT_NE(boot.log.find("error [GameEntry] 已重试 3 次仍未成功，退出游戏。"), std::string::npos);
}

TEST_F(GameBootEndToEnd, CancellingTheDownloadPromptWithoutSkipQuits) {
    auto app = AppFor("app-local", LocalCdn());
    auto boot = RunGameBoot(app, "data-cancel", "--answers cancel");
    EXPECT_EQ(boot.code, 3) << boot.log << boot.errors;
    EXPECT_NE(boot.log.find("检测到待下载资源"), std::string::npos) << boot.log;
    EXPECT_EQ(boot.log.find("资源下载完成"), std::string::npos);
}

TEST_F(GameBootEndToEnd, FrameBoundAndUsageErrors) {
    auto app = AppFor("app-local", LocalCdn());
    EXPECT_EQ(RunGameBoot(app, "data-bound", "", 1).code, 4);

    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"", "--app"},
        {"--app x --data y --answers confirm,yes", "--answers"},
        {"--app x --data y --fps -1", "--fps"},
        {"--app x --data y --presenter tv", "--presenter"},
        {"--app x --data y --headless --presenter window", "--headless"},
        {"--app x --data y --presenter terminal --screenshot-dir shots", "--screenshot-dir"},
    };
    for (auto& c : cases) {
        fs::path err = root_ / "usage.err";
        int code = Shell(std::string(GAMEBOOT_EXE) + " " + c.args + " >/dev/null 2>" + Quote(err.string()));
        EXPECT_EQ(code, 2) << c.args;
        EXPECT_NE(ReadFile(err).find(c.message), std::string::npos) << c.args << ": " << ReadFile(err);
    }
}

}  // namespace
