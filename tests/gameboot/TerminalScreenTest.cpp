/*
 * Pins down the text layout of the terminal: first the measuring, fitting, wrapping and cutting of
 * ASCII, Chinese and broken UTF-8, then whole screens. A TerminalScreen is made for a number of
 * columns and rows, Render turns a boot model and an optional host status into one string per row,
 * and Join ends each row with a line feed so a screen can be compared as one picture. Chosen sizes
 * are compared row by row, while a sweep over many sizes checks the rules that must hold at each
 * of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/gameboot/DisplayWidth.h"
#include "apps/gameboot/TerminalScreen.h"
#include "platform/text/Utf8.h"
#include "tests/gameboot/SampleScreens.h"

namespace {

using GameBoot::BootScreenModel;
using GameBoot::DisplayWidth;
using GameBoot::HostStatus;
using GameBoot::TerminalScreen;
using GameBootTest::LoginScreen;
using GameBootTest::RetryDialog;
using GameBootTest::UpdatePrompt;

// The count is in pieces, not columns: 60 times "资" is 120 columns wide.
std::string Repeat(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

TEST(DisplayWidthTest, CountsColumnsNotBytes) {
    struct Case {
        const char* text;
        int width;
    };
    // The full-width brackets take two columns each, so "（1/3）" is 2 + 3 + 2 = 7. The combining
    // accent after "e" adds nothing. Bytes that are not valid UTF-8 count one column each, so the
    // two bytes of a cut sequence make 2.
    const Case cases[] = {
        {"", 0}, {"abc", 3}, {"正在", 4}, {"（1/3）", 7}, {"e\xCC\x81", 1}, {"\xFF", 1}, {"\xE6\xAD", 2},
    };
    for (auto& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
    // Two characters take 4 columns and a third would need 6, so the fifth column is filled with a
    // space.
    EXPECT_EQ(GameBoot::FitToWidth("正在进入", 5), "正在 ");  // never half a character
    // A line feed in the text breaks the line first, then each part is wrapped by width. Unlike
    // fitted text, the short line "ab" is not padded.
    EXPECT_EQ(GameBoot::WrapToWidth("ab\n正在进入", 4), (std::vector<std::string>{"ab", "正在", "进入"}));
}

TEST(DisplayWidthTest, InvalidBytesComeOutAsReplacementCharacters) {
    struct Case {
        const char* label;
        std::string text;
        int width;
        std::string fitted;
    };
    // The literals are split after the \xFF and \xBD escapes because "b" is a hex digit and would
    // otherwise be read as part of the escape.
    const Case cases[] = {
        {"stray byte", "a\xFF" "b", 3, "a\xEF\xBF\xBD" "b"},
        {"cut sequence", "\xE6\xAD" "x", 3, "\xEF\xBF\xBD\xEF\xBF\xBD" "x"},
        {"valid text", "资源", 4, "资源"},
    };
    for (auto& c : cases) {
        // Each bad byte becomes its own replacement character of one column, so the cut sequence
        // gives two of them and "x", 3 columns. The widths equal those of the texts, so no padding
        // hides a wrong count.
        EXPECT_EQ(GameBoot::FitToWidth(c.text, c.width), c.fitted) << c.label;
        // Two columns force breaks inside the longer texts. A break must not split the three bytes
        // of a replacement character either.
        for (auto& line : GameBoot::WrapToWidth(c.text, 2)) EXPECT_TRUE(Text::Utf8::IsValid(line)) << c.label;
    }
}

TEST(DisplayWidthTest, WrapsByAnyMeasure) {
    // Pixels instead of columns: ten per character.
    auto lines = GameBoot::WrapToWidth("资源更新失败", 35, [](char32_t) { return 10; });
    // Three characters take 30 of the 35 pixels and a fourth would need 40, so six characters make
    // two lines.
    EXPECT_EQ(lines, (std::vector<std::string>{"资源更", "新失败"}));
    // The mark of a cut line takes its own room; never half a character.
    EXPECT_EQ(GameBoot::CutWithEllipsis("正在进入", 6), "正在…");
    // Two characters and the one-column mark fill 5 exactly. With 6 columns, as above, a third
    // character would leave no room for the mark, so the result is the same and stays one column
    // short, without padding.
    EXPECT_EQ(GameBoot::CutWithEllipsis("正在进入", 5), "正在…");
    // A second character would make 2 + 2 + 1 = 5 columns, so one character and the mark remain, 3
    // wide.
    EXPECT_EQ(GameBoot::CutWithEllipsis("正在进入", 4), "正…");
    // The text is two columns wide, one too many, and the mark alone uses up the single column.
    EXPECT_EQ(GameBoot::CutWithEllipsis("a\xFF", 1), "…");
    EXPECT_EQ(GameBoot::CutWithEllipsis("正在进入", 0), "") << "nothing wider than its place";
}

TEST(TerminalScreenTest, ProgressScreen) {
    BootScreenModel model;
    model.progress = 0.5f;
    model.stageText = "正在检查资源更新...";
    auto screen = TerminalScreen::Join(TerminalScreen(40, 8).Render(model));
    // The bar has 30 cells here, 15 of them filled at 0.5. The percentage is right-aligned in a
    // fixed width, so the bar keeps its length from one digit to three. No host status is given,
    // so no row is kept for a package line.
    EXPECT_EQ(screen,
              "+--------------------------------------+\n"
              "| Tarmac                               |\n"
              "|                                      |\n"
              "| [###############---------------]  50%|\n"
              "| 正在检查资源更新...                  |\n"
              "+--------------------------------------+\n"
              " [q] 退出游戏                           \n"
              "                                        \n");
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
    // 17 rows are just enough: 16 for the frame with the dialog in it and one for the quit hint.
    auto lines = TerminalScreen(48, 17).Render(model);
    // Checked row by row first, so that a row of the wrong width is reported by itself before the
    // whole picture is compared.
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
              "+----------------------------------------------+\n"
              " [q] 退出游戏                                   \n");
}

TEST(TerminalScreenTest, OneButtonDialogAndLoginScreen) {
    // Only pieces of the text are looked for, so these checks hold whichever layout Render picks
    // for this size.
    auto text = TerminalScreen::Join(TerminalScreen(40, 16).Render(RetryDialog()));
    EXPECT_NE(text.find("[Enter] 重试"), std::string::npos);
    EXPECT_EQ(text.find("[Esc]"), std::string::npos);  // the hidden button is not offered
    EXPECT_NE(text.find("[q] 退出游戏"), std::string::npos);

    BootScreenModel login;
    login.bootScreenVisible = false;
    login.loginLines = {"欢迎来到游戏", "[登录]"};
    HostStatus finished;
    // A finished host changes the hint line: Enter is offered as a way out beside q.
    finished.finished = true;
    auto loginText = TerminalScreen::Join(TerminalScreen(40, 8).Render(login, finished));
    EXPECT_NE(loginText.find("| 欢迎来到游戏"), std::string::npos);
    EXPECT_NE(loginText.find("[Enter] 或 [q] 退出"), std::string::npos);
    // The title belongs to the boot screen, which the login lines replace.
    EXPECT_EQ(loginText.find("Tarmac"), std::string::npos);
}

// 60 x 15 cannot hold the framed dialog: the compact layout keeps every line of it.
TEST(TerminalScreenTest, UpdatePromptAt60x15) {
    HostStatus status = GameBootTest::PackageStatus();
    status.logTail = {"info [ResourceUpdate] 版本验证：remote=v2 local=v2 lastDownloaded=(首次)",
                      "info [ResourceUpdate] 检测到待下载资源：3 个文件，2.0 MB"};
    // The framed form of a three-line dialog needs 17 rows, as in the test above. Here the nine
    // rows of the screen and two log lines leave four blank. The bar has 53 cells, and 0.42 x 53 =
    // 22.26 fills 22. The first log line is cut at column 60 without a mark, and the unset
    // download line takes no row.
    EXPECT_EQ(TerminalScreen::Join(TerminalScreen(60, 15).Render(UpdatePrompt(), status)),
        "资源版本 v2 · CDN http://127.0.0.1:8080                     \n"
        "[######################-------------------------------]  42%\n"
        "正在检查资源更新...                                         \n"
        "【资源更新】                                                \n"
        "检测到新版本 v2                                             \n"
        "更新内容 3 项，约 2.0 MB。                                  \n"
        "是否现在下载更新？                                          \n"
        "[Enter] 立即更新    [Esc] 退出                              \n"
        "[q] 退出游戏                                                \n"
        "info [ResourceUpdate] 版本验证：remote=v2 local=v2 lastDownl\n"
        "info [ResourceUpdate] 检测到待下载资源：3 个文件，2.0 MB    \n"
        "                                                            \n"
        "                                                            \n"
        "                                                            \n"
        "                                                            \n");
}

TEST(TerminalScreenTest, DownloadAt120x40) {
    BootScreenModel model;
    // This is 62.5 per cent, which the figure beside the bar must show rounded up as 63.
    model.progress = 0.625f;
    model.stageText = "正在下载资源 63%（2/3 项，1.3 MB / 2.0 MB）";
    HostStatus status = GameBootTest::PackageStatus();
    status.downloadLine = "下载速度 512 KB/s · 剩余约 2 秒";
    // The second line is longer than the terminal and is cut before a character that would not fit.
    status.logTail = {"info [ResourceUpdate] 检测到待下载资源：3 个文件，2.0 MB",
                      "warning [ResourceUpdate] 下载失败(单文件)： 5f5047f9.so -> "
                      "连接被对方重置，正在重试第二个地址，请稍候再看结果如何如何如何如何如何如何如何"};
    std::string expected =
        "+----------------------------------------------------------------------------------------------------------------------+\n"
        "| Tarmac                                                                                                               |\n"
        "| 资源版本 v2 · CDN http://127.0.0.1:8080                                                                              |\n"
        "|" + std::string(118, ' ') + "|\n" +
        "| [#####################################################################-----------------------------------------]  63%|\n"
        "| 正在下载资源 63%（2/3 项，1.3 MB / 2.0 MB）                                                                          |\n"
        "| 下载速度 512 KB/s · 剩余约 2 秒                                                                                      |\n";
    // The index is the row on the screen: rows 0 to 6 are written out above, these 25 fill rows 7
    // to 31, and the frame closes on row 32.
    for (int i = 7; i < 32; ++i) expected += "|" + std::string(118, ' ') + "|\n";
    // The hint is row 33 and the log rows 34 and 35. The warning has 59 columns before its last
    // Chinese part, and 30 characters of two columns bring it to 119. Another would need 121, so a
    // space fills the row.
    expected +=
        "+----------------------------------------------------------------------------------------------------------------------+\n"
        " [q] 退出游戏                                                                                                           \n"
        "info [ResourceUpdate] 检测到待下载资源：3 个文件，2.0 MB                                                                \n"
        "warning [ResourceUpdate] 下载失败(单文件)： 5f5047f9.so -> 连接被对方重置，正在重试第二个地址，请稍候再看结果如何如何如 \n";
    // Spare rows come after the log, which stays directly below the hint.
    for (int i = 36; i < 40; ++i) expected += std::string(120, ' ') + "\n";
    EXPECT_EQ(TerminalScreen::Join(TerminalScreen(120, 40).Render(model, status)), expected);
}

// Whatever the size, the screen is exactly the terminal: no line wraps, none scrolls it, every
// line is valid UTF-8, and the dialog's buttons and the quit hint stay while there is room.
TEST(TerminalScreenTest, EverySizeFillsTheTerminalExactly) {
    struct Size {
        int columns, rows;
    };
    // The sizes run from a single cell to a wide but very low terminal. At odd widths such as 7
    // and 39, a row of two-column characters cannot come out even and needs a padding space.
    const Size sizes[] = {{1, 1}, {7, 2}, {12, 4}, {20, 6}, {39, 30}, {40, 12}, {60, 15}, {80, 24}, {200, 5}};
    struct Screen {
        const char* label;
        BootScreenModel model;
    };
    const Screen screens[] = {{"update prompt", UpdatePrompt()}, {"retry", RetryDialog()}, {"login", LoginScreen()}};
    HostStatus status = GameBootTest::PackageStatus();
    status.downloadLine = "下载速度 512 KB/s · 剩余约 2 秒";
    // The first log line is 165 columns, wider than every size here but the last. The second
    // carries a cut UTF-8 sequence, which must not reach the output as it is.
    status.logTail = {"info " + Repeat("资源", 80), "error \xE6\xAD broken"};
    for (auto& size : sizes) {
        for (auto& screen : screens) {
            const std::string label = std::string(screen.label) + " at " + std::to_string(size.columns) + "x" +
                                      std::to_string(size.rows);
            auto lines = TerminalScreen(size.columns, size.rows).Render(screen.model, status);
            // A wrong row count ends the whole test, not only this size.
            ASSERT_EQ(static_cast<int>(lines.size()), size.rows) << label;
            for (auto& line : lines) {
                EXPECT_EQ(DisplayWidth(line), size.columns) << label << ": " << line;
                EXPECT_TRUE(Text::Utf8::IsValid(line)) << label << ": " << line;
            }
            const std::string text = TerminalScreen::Join(lines);
            // The three smallest sizes are checked for exact filling only; from 20 x 6 on, the
            // button and the hint must be there too.
            if (size.rows < 4 || size.columns < 20) continue;
            if (screen.model.dialogVisible) {
                // "[Enter] 立即更新" takes 16 columns and fits in 20. The cancel button beside it
                // would not, so its presence is not required here.
                EXPECT_NE(text.find("[Enter] " + screen.model.confirmLabel), std::string::npos) << label << "\n" << text;
            }
            EXPECT_NE(text.find("[q]"), std::string::npos) << label << "\n" << text;
        }
    }
}

TEST(TerminalScreenTest, CutLogLineStaysValidUtf8) {
    HostStatus status;
    // 5 + 2 x 60 columns; cut at an odd width, the cut falls where half a character would be.
    status.logTail = {"info " + Repeat("资", 60)};
    // After the five columns of "info ", widths 41 and 61 leave an even number and end on a whole
    // character, while 60 and 120 leave an odd one and need a space.
    for (int width : {41, 60, 61, 120}) {
        auto lines = TerminalScreen(width, 12).Render(BootScreenModel{}, status);
        const std::string* line = nullptr;
        for (auto& l : lines)
            if (l.starts_with("info ")) line = &l;
        // Stops before the pointer is used if no row starts with the log text.
        ASSERT_NE(line, nullptr) << width;
        EXPECT_TRUE(Text::Utf8::IsValid(*line)) << width;
        EXPECT_EQ(DisplayWidth(*line), width) << width;
        // For width 60 this is 55 / 2 = 27 characters, and 55 - 54 = 1 space follows. For width 41
        // it is 18 characters and no space.
        const int shown = (width - 5) / 2;  // whole characters only
        EXPECT_EQ(*line, "info " + Repeat("资", shown) + std::string(static_cast<size_t>(width - 5 - 2 * shown), ' '))
            << width;
    }
}

}  // namespace
