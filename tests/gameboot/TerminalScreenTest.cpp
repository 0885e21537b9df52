#include <gtest/gtest.h>

#include "apps/gameboot/DisplayWidth.h"
#include "apps/gameboot/TerminalScreen.h"

namespace {

using GameBoot::BootScreenModel;
using GameBoot::DisplayWidth;
using GameBoot::TerminalScreen;

TEST(DisplayWidthTest, CountsColumnsNotBytes) {
    struct Case {
        const char* text;
        int width;
    };
    const Case cases[] = {
        {"", 0}, {"abc", 3}, {"正在", 4}, {"（1/3）", 7}, {"e\xCC\x81", 1}, {"\xFF", 1}, {"\xE6\xAD", 2},
    };
    for (auto& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
    EXPECT_EQ(GameBoot::FitToWidth("正在进入", 5), "正在 ");  // never half a character
    EXPECT_EQ(GameBoot::WrapToWidth("ab\n正在进入", 4), (std::vector<std::string>{"ab", "正在", "进入"}));
}

TEST(TerminalScreenTest, ProgressScreen) {
    BootScreenModel model;
    model.progress = 0.5f;
    model.stageText = "正在检查资源更新...";
    auto screen = TerminalScreen::Join(TerminalScreen(40, 8).Render(model));
    EXPECT_EQ(screen,
              "+--------------------------------------+\n"
              "| Tarmac                               |\n"
              "|                                      |\n"
              "| [###############---------------]  50%|\n"
              "| 正在检查资源更新...                  |\n"
              "|                                      |\n"
              "|                                      |\n"
              "+--------------------------------------+\n");
}

TEST(TerminalScreenTest, DialogWithChineseTextLinesUp) {
    BootScreenModel model;
    model.progress = 1.0f;
    model.stageText = "正在检查资源更新...";
    model.dialogVisible = true;
    model.dialogTitle = "资源更新";
    model.dialogContent = "检测到新版本 2\n更新内容 3 项，约 1.5 MB。\n是否现在下载更新？";
    model.confirmLabel = "立即更新";
    model.cancelLabel = "稍后";
    model.cancelVisible = true;
    auto lines = TerminalScreen(48, 16).Render(model);
    for (auto& line : lines) EXPECT_EQ(DisplayWidth(line), 48) << line;
    EXPECT_EQ(TerminalScreen::Join(lines),
              "+----------------------------------------------+\n"
              "| Tarmac                                       |\n"
              "|                                              |\n"
              "| [######################################] 100%|\n"
              "| 正在检查资源更新...                          |\n"
              "|                                              |\n"
              "|  +----------------------------------------+  |\n"
              "|  | 资源更新                               |  |\n"
              "|  |----------------------------------------|  |\n"
              "|  | 检测到新版本 2                         |  |\n"
              "|  | 更新内容 3 项，约 1.5 MB。             |  |\n"
              "|  | 是否现在下载更新？                     |  |\n"
              "|  |                                        |  |\n"
              "|  | [Enter] 立即更新    [Esc] 稍后         |  |\n"
              "|  +----------------------------------------+  |\n"
              "+----------------------------------------------+\n");
}

TEST(TerminalScreenTest, OneButtonDialogAndLoginScreen) {
    BootScreenModel model;
    model.dialogVisible = true;
    model.dialogTitle = "资源更新失败";
    model.dialogContent = "资源更新失败，请检查网络连接后重试。";
    model.confirmLabel = "重试";
    auto text = TerminalScreen::Join(TerminalScreen(40, 16).Render(model));
    EXPECT_NE(text.find("[Enter] 重试"), std::string::npos);
    EXPECT_EQ(text.find("[Esc]"), std::string::npos);

    BootScreenModel login;
    login.bootScreenVisible = false;
    login.loginLines = {"欢迎来到游戏", "[登录]"};
    auto loginText = TerminalScreen::Join(TerminalScreen(40, 8).Render(login));
    EXPECT_NE(loginText.find("| 欢迎来到游戏"), std::string::npos);
    EXPECT_EQ(loginText.find("Tarmac"), std::string::npos);
}

}  // namespace
