// The host in a window, end to end, on an X server of its own (CTest runs this suite under
// xvfb-run): gameboot boots the sample game against the loopback CDN with the window presenter,
// the update dialog is answered by a real mouse click on its confirm button (xdotool), and the
// last screenshot, the login screen, must show the v2 logo the update brought.

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <thread>

#include "apps/gameboot/WindowLayout.h"
#include "tests/gameboot/GameBootFixture.h"
#include "tests/gameboot/ScreenImages.h"

namespace {

using namespace GameBootTest;

// The first file in `folder` whose name ends in `suffix`, waiting at most `seconds`.
std::optional<fs::path> WaitForFile(const fs::path& folder, const std::string& suffix, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        for (auto& entry : fs::directory_iterator(folder, error))
            if (entry.path().filename().string().ends_with(suffix)) return entry.path();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

// The text of `file` once the shell has written a whole line to it (it creates the file before it
// writes), waiting at most `seconds`; empty when it never does.
std::string WaitForLine(const fs::path& file, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string text = ReadFile(file);
        if (text.ends_with('\n')) return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// The logo's rectangle without its rounded corners, where the picture is opaque.
GameBoot::Rect LogoInside(int width, int height) {
    auto logo = GameBoot::WindowLayout::Compute(width, height, false).logo;
    return {logo.x + 30, logo.y + 30, logo.w - 60, logo.h - 60};
}

// `shot`'s logo region against the sample logo of `version`, drawn at its own size.
double LogoMismatch(SDL_Surface* shot, const std::string& version) {
    auto logo = SampleTexture(version, "logo.png");
    if (!logo) return 1.0;
    // The logo as the window draws it at 1280 x 720 (scale 1): on a copy of the shot.
    SdlPtr<SDL_Surface> expected(SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0));
    const auto at = GameBoot::WindowLayout::Compute(shot->w, shot->h, false).logo;
    SDL_Rect target{at.x, at.y, at.w, at.h};
    SDL_BlitScaled(logo.get(), nullptr, expected.get(), &target);
    return MismatchShare(shot, expected.get(), LogoInside(shot->w, shot->h));
}

class WindowHost : public GameBootEndToEnd {};

TEST_F(WindowHost, ClickingTheUpdateDialogBringsTheV2Logo) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "run under xvfb-run";
    auto app = AppFor("app-local", LocalCdn());
    const fs::path shots = root_ / "shots";
    std::string command = "SDL_RENDER_DRIVER=software";
    for (auto& arg : GameBootArgs(app, "data-window")) command += " " + Quote(arg);
    command += " --presenter window --screenshot-dir " + Quote(shots.string()) + " --max-frames 20000 >" +
               Quote((root_ / "window.out").string()) + " 2>&1";
    // In the background, its process id and then its exit code left in files.
    const fs::path pidFile = root_ / "window.pid", codeFile = root_ / "window.code";
    ASSERT_EQ(Shell("(" + command + " & echo $! >" + Quote(pidFile.string()) + "; wait $!; echo $? >" +
                    Quote(codeFile.string()) + ") >/dev/null 2>&1 &"),
              0);
    const std::string pidLine = WaitForLine(pidFile, 10);
    ASSERT_FALSE(pidLine.empty()) << "no process id in " << pidFile;
    const pid_t pid = std::stoi(pidLine);
    struct Reap {
        pid_t pid;
        ~Reap() {
            if (::kill(pid, 0) == 0) ::kill(pid, SIGKILL);
        }
    } reap{pid};

    ASSERT_TRUE(WaitForFile(shots, "-update-prompt.png", 120)) << ReadFile(root_ / "window.out");
    // The confirm button's centre, from the layout the window draws with (1280 x 720, two buttons).
    const auto confirm = GameBoot::WindowLayout::Compute(1280, 720, true).confirmButton;
    const std::string window = "$(xdotool search --sync --onlyvisible --name '^Tarmac$' | head -n 1)";
    ASSERT_EQ(Shell("xdotool mousemove --window " + window + " " + std::to_string(confirm.CentreX()) + " " +
                    std::to_string(confirm.CentreY()) + " click 1"),
              0);

    auto login = WaitForFile(shots, "-login.png", 120);
    ASSERT_TRUE(login) << ReadFile(root_ / "window.out");
    EXPECT_TRUE(WaitForFile(shots, "-download-first.png", 1));
    EXPECT_TRUE(WaitForFile(shots, "-download-last.png", 1));
    // The player leaves the login screen with q (the pointer is over the window, so it has the keys).
    ASSERT_EQ(Shell("xdotool key q"), 0);
    // After the boot retired, leaving is a normal end: exit code 0.
    const std::string code = WaitForLine(codeFile, 30);
    ASSERT_FALSE(code.empty()) << "gameboot still runs after q";
    EXPECT_EQ(code, "0\n");

    const std::string log = LogOf("data-window");
    EXPECT_NE(log.find("info [ResourceUpdate] 资源下载完成：5 个文件"), std::string::npos) << log;
    EXPECT_NE(log.find("info [gameboot] 玩家按 q 退出。"), std::string::npos) << log;

    auto shot = LoadPicture(*login);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->w, 1280);
    EXPECT_LE(LogoMismatch(shot.get(), "v2"), 0.02) << "the login screen shows the v2 logo";
    EXPECT_GT(LogoMismatch(shot.get(), "v1"), 0.5) << "and not the v1 logo";
    auto prompt = LoadPicture(*WaitForFile(shots, "-update-prompt.png", 1));
    ASSERT_TRUE(prompt);
    // Before the update the v1 logo was on the screen (shaded behind the dialog, so only compared
    // with v2's to differ).
    EXPECT_GT(LogoMismatch(prompt.get(), "v2"), 0.5);
}

}  // namespace
