/*
 * Checks two decisions of the boot host: which frames of a boot are kept as screenshots, and which
 * presenter is chosen for an environment. The screenshot cases build frames with small helpers,
 * feed them in order to one ScreenshotStages and compare the names that come out. The presenter
 * cases go through combinations of display, terminal and working video.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/gameboot/PresenterChoice.h"
#include "apps/gameboot/ScreenshotStages.h"

namespace {

using GameBoot::BootScreenModel;

BootScreenModel Stage(const std::string& text, float fill) {
    BootScreenModel model;
    model.stageText = text;
    model.progress = fill;
    return model;
}

BootScreenModel Dialog(const std::string& title, const std::string& content) {
    // The update prompt and the failure dialogs share this stage text and fill, so only title and
    // content can tell them apart.
    BootScreenModel model = Stage("正在检查资源更新...", 0);
    model.dialogVisible = true;
    model.dialogTitle = title;
    model.dialogContent = content;
    return model;
}

BootScreenModel Login() {
    BootScreenModel model;
    model.bootScreenVisible = false;
    model.loginLines = {"塔马克示例  v2"};
    return model;
}

// Feeds the frames; each shot as "file name" or "file name (previous frame)".
std::vector<std::string> Shots(const std::vector<BootScreenModel>& frames) {
    // One instance sees the whole run, since the numbering and the stages already taken carry over
    // from frame to frame. Each call starts again at 01.
    GameBoot::ScreenshotStages stages;
    std::vector<std::string> shots;
    for (auto& frame : frames)
        for (auto& shot : stages.Next(frame)) shots.push_back(shot.fileName + (shot.previousFrame ? " (previous frame)" : ""));
    return shots;
}

TEST(ScreenshotStagesTest, TakesEachStageOnce) {
    const std::string start = "正在下载资源 0%（0/3 项，共 2.0 MB）";
    const std::string half = "正在下载资源 50%（1/3 项，1.0 MB / 2.0 MB）";
    const std::string full = "正在下载资源 100%（3/3 项，2.0 MB / 2.0 MB）";
    struct Case {
        const char* label;
        std::vector<BootScreenModel> frames;
        std::vector<std::string> shots;
    };
    // Numbers count shots, not frames: the ten frames of the whole update give four, because the
    // repeated prompt, full bar and login add nothing. In the second case no full bar is ever fed,
    // so the last download frame is known only when the next stage arrives, and the shot is marked
    // as the previous frame. The retry dialogs share a title and differ in content, which is
    // enough for two shots.
    const Case cases[] = {
        {"a whole update",
         {Stage("正在检查资源更新...", 0), Dialog("资源更新", "检测到新版本 v2"), Dialog("资源更新", "检测到新版本 v2"),
          Stage(start, 0), Stage(half, 0.5f), Stage(full, 1), Stage(full, 1), Stage("正在初始化...", 0), Login(), Login()},
         {"01-update-prompt.png", "02-download-first.png", "03-download-last.png", "04-login.png"}},
        {"a download that ends within a frame: its last frame is taken after it",
         {Stage(start, 0), Stage("正在初始化...", 0)},
         {"01-download-first.png", "02-download-last.png (previous frame)"}},
        {"retry dialogs, each its own",
         {Dialog("资源更新失败", "（重试 1/3）"), Stage("正在重试资源更新（1/3）...", 0), Dialog("资源更新失败", "（重试 2/3）")},
         {"01-dialog.png", "02-dialog.png"}},
        {"nothing to show", {Stage("正在读取启动配置...", 0), Stage("正在初始化运行环境...", 0)}, {}},
    };
    for (auto& c : cases) EXPECT_EQ(Shots(c.frames), c.shots) << c.label;
}

TEST(PresenterChoiceTest, DefaultFollowsTheEnvironment) {
    struct Case {
        const char* label;
        bool display, terminal, video;
        GameBoot::PresenterKind kind;
    };
    const Case cases[] = {
        {"desktop", true, true, true, GameBoot::PresenterKind::Window},
        {"display without a terminal", true, false, true, GameBoot::PresenterKind::Window},
        {"display that does not start", true, true, false, GameBoot::PresenterKind::Terminal},
        {"terminal only", false, true, true, GameBoot::PresenterKind::Terminal},
        {"neither", false, false, true, GameBoot::PresenterKind::Headless},
        {"dead display, no terminal", true, false, false, GameBoot::PresenterKind::Headless},
    };
    for (auto& c : cases) {
        bool asked = false;
        // Video is passed as a callback, not a value, so the test can see whether it was tried at
        // all.
        GameBoot::PresenterEnvironment environment{c.display, c.terminal, [&] {
                                                       asked = true;
                                                       return c.video;
                                                   }};
        EXPECT_EQ(GameBoot::ChooseDefaultPresenter(environment), c.kind) << c.label;
        // "terminal only" would get a working video if it asked, yet must not ask.
        EXPECT_EQ(asked, c.display) << c.label << ": video is tried only with a display";
    }
    EXPECT_EQ(GameBoot::ParsePresenterKind("window"), GameBoot::PresenterKind::Window);
    // Names are matched by exact case, and an unknown one gives no value instead of a default.
    EXPECT_EQ(GameBoot::ParsePresenterKind("Window"), std::nullopt);
}

}  // namespace
