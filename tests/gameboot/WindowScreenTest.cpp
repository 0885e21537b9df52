// The window's boot screen, drawn offscreen with SDL's software renderer: whole screens against
// reference pictures (tests/gameboot/reference, rewritten with TARMAC_UPDATE_REFERENCES=1), and
// the window presenter itself on SDL's offscreen video driver: clicks, keys, closing, resizing and
// the screenshots of each stage.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "apps/gameboot/PresenterChoice.h"
#include "apps/gameboot/WindowPresenter.h"
#include "tests/gameboot/SampleScreens.h"
#include "tests/gameboot/ScreenImages.h"

namespace {

namespace fs = std::filesystem;
using GameBoot::BootScreenModel;
using GameBoot::Command;
using GameBoot::HostStatus;
using GameBoot::WindowLayout;
using GameBootTest::Downloading;
using GameBootTest::MismatchShare;
using GameBootTest::UpdatePrompt;

constexpr int Width = 640, Height = 360;

BootScreenModel Retry() { return GameBootTest::RetryDialog(); }
BootScreenModel Login() { return GameBootTest::LoginScreen(); }
HostStatus Status(const std::string& downloadLine = "") { return GameBootTest::PackageStatus(downloadLine); }

struct Region {
    const char* name;
    GameBoot::Rect rect;
    double allowed;  // share of pixels that may differ
};

// Regions that hold the screen's meaning: pictures and shapes exactly, text areas loosely.
std::vector<Region> Regions(const BootScreenModel& model) {
    const auto layout = WindowLayout::Compute(Width, Height, model.cancelVisible);
    std::vector<Region> regions = {{"logo", layout.logo, 0.02}, {"whole screen", {0, 0, Width, Height}, 0.05}};
    if (model.bootScreenVisible) regions.push_back({"progress bar", layout.bar, 0.02});
    else regions.push_back({"login text", layout.loginText, 0.10});
    if (model.bootScreenVisible && model.dialogVisible) {
        regions.push_back({"dialog", layout.dialog, 0.10});
        regions.push_back({"confirm button", layout.confirmButton, 0.10});
        if (model.cancelVisible) regions.push_back({"cancel button", layout.cancelButton, 0.10});
    }
    return regions;
}

class WindowScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new GameBoot::SdlSession(); }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }
    static GameBoot::SdlSession* session_;
};
GameBoot::SdlSession* WindowScreenTest::session_ = nullptr;

TEST_F(WindowScreenTest, ScreensMatchTheirReferences) {
    struct Case {
        const char* name;
        BootScreenModel model;
        HostStatus status;
        const char* logo;
    };
    const Case cases[] = {
        {"update-prompt", UpdatePrompt(), Status(), "v1"},
        {"download", Downloading(), Status("下载速度 512 KB/s · 剩余约 2 秒"), "v1"},
        {"retry", Retry(), Status(), "v1"},
        {"login", Login(), Status(), "v2"},
    };
    for (auto& c : cases) {
        GameBootTest::SoftwareScreen screen(Width, Height);
        SDL_Surface* drawn = screen.Draw(c.model, c.status, c.logo);
        const fs::path reference = GameBootTest::ReferenceDir() / (std::string(c.name) + ".png");
        if (GameBootTest::UpdatingReferences()) {
            ASSERT_EQ(IMG_SavePNG(drawn, reference.c_str()), 0) << IMG_GetError();
            continue;
        }
        auto expected = GameBootTest::LoadPicture(reference);
        ASSERT_TRUE(expected) << reference << ": " << IMG_GetError();
        for (auto& region : Regions(c.model))
            EXPECT_LE(MismatchShare(drawn, expected.get(), region.rect), region.allowed) << c.name << ", " << region.name;
    }
}

// The comparison fails on the regressions it is there for.
TEST_F(WindowScreenTest, RegressionsFailTheComparison) {
    if (GameBootTest::UpdatingReferences()) GTEST_SKIP() << "writing references";
    struct Case {
        const char* label;
        const char* reference;
        BootScreenModel referenceModel;  // what the reference shows
        BootScreenModel model;           // what is drawn instead
        HostStatus status;
        const char* logo;
        const char* region;
    };
    BootScreenModel noDialog = UpdatePrompt();
    noDialog.dialogVisible = false;
    BootScreenModel emptyBar = Downloading();
    emptyBar.progress = 0;
    const HostStatus downloadStatus = Status("下载速度 512 KB/s · 剩余约 2 秒");
    const Case cases[] = {
        {"a dialog not drawn", "update-prompt", UpdatePrompt(), noDialog, Status(), "v1", "dialog"},
        {"a bar that does not move", "download", Downloading(), emptyBar, downloadStatus, "v1", "progress bar"},
        {"the old logo after the update", "login", Login(), Login(), Status(), "v1", "logo"},
        {"a one-button dialog drawn with two", "retry", Retry(), UpdatePrompt(), Status(), "v1", "confirm button"},
    };
    for (auto& c : cases) {
        GameBootTest::SoftwareScreen screen(Width, Height);
        SDL_Surface* drawn = screen.Draw(c.model, c.status, c.logo);
        auto expected = GameBootTest::LoadPicture(GameBootTest::ReferenceDir() / (std::string(c.reference) + ".png"));
        ASSERT_TRUE(expected);
        bool compared = false;
        for (auto& region : Regions(c.referenceModel)) {
            if (std::string(region.name) != c.region) continue;
            compared = true;
            EXPECT_GT(MismatchShare(drawn, expected.get(), region.rect), region.allowed * 3) << c.label;
        }
        EXPECT_TRUE(compared) << c.label;
    }
}

// The pixels that differ between `a` and `b` outside `inside`.
int DifferingOutside(SDL_Surface* a, SDL_Surface* b, const GameBoot::Rect& inside) {
    const auto count = [&](const GameBoot::Rect& r) {
        return static_cast<int>(std::lround(MismatchShare(a, b, r) * r.w * r.h));
    };
    GameBoot::Rect clipped = inside;
    SDL_IntersectRect(reinterpret_cast<const SDL_Rect*>(&inside), &a->clip_rect, reinterpret_cast<SDL_Rect*>(&clipped));
    return count({0, 0, a->w, a->h}) - count(clipped);
}

// Texts longer than their place, as hot-update modules and the remote policy's update notice
// can set them: the whole text is drawn (its last characters show), and only inside its place.
TEST_F(WindowScreenTest, LongTextsAreDrawnWholeInsideTheirPlace) {
    if (GameBootTest::UpdatingReferences()) GTEST_SKIP() << "writing references";
    using Field = std::string BootScreenModel::*;
    using Place = GameBoot::Rect WindowLayout::*;
    struct Case {
        const char* label;
        BootScreenModel model;
        Field field;
        std::string text;  // its last character is changed to tell whether it is drawn
        Place place;
    };
    const std::string notice =
        "本次更新内容：\n1. 新增限时活动「春日祭」，登录即可领取奖励；\n2. 优化了登录流程；\n"
        "3. 修复了部分机型闪退的问题；\n4. 调整了商城价格。\n请前往应用商店更新到最新版本后再进入游戏。甲";
    const Case cases[] = {
        {"stage text", Downloading(), &BootScreenModel::stageText,
         "正在加载热更新模块 Game.Hotfix（第 2 个，共 3 个），请保持网络畅通，不要关闭游戏。甲", &WindowLayout::stageText},
        {"update notice", Retry(), &BootScreenModel::dialogContent, notice, &WindowLayout::dialogContent},
        {"dialog title", Retry(), &BootScreenModel::dialogTitle, "版本过低：当前客户端版本 1.0.0 已停止服务，请更新甲",
         &WindowLayout::dialogTitle},
        {"button label", Retry(), &BootScreenModel::confirmLabel, "立即前往应用商店更新甲", &WindowLayout::confirmButton},
    };
    for (const auto& size : {std::pair{640, 360}, std::pair{1920, 1080}}) {
        const int width = size.first, height = size.second;
        for (const auto& c : cases) {
            const auto layout = WindowLayout::Compute(width, height, c.model.cancelVisible);
            const auto draw = [&](const std::string& text) {
                BootScreenModel model = c.model;
                model.*c.field = text;
                GameBootTest::SoftwareScreen screen(width, height);
                return GameBoot::SdlPtr<SDL_Surface>(SDL_DuplicateSurface(screen.Draw(model, Status(), "v1")));
            };
            const std::string other = c.text.substr(0, c.text.size() - std::string("甲").size()) + "乙";
            auto drawn = draw(c.text);
            auto otherEnd = draw(other);
            auto empty = draw("");
            EXPECT_GT(MismatchShare(drawn.get(), otherEnd.get(), layout.*c.place), 0)
                << c.label << " at " << width << " x " << height << ": its end is not drawn";
            EXPECT_EQ(DifferingOutside(drawn.get(), empty.get(), layout.*c.place), 0)
                << c.label << " at " << width << " x " << height << ": drawn outside its place";
        }
    }
}

// The presenter on SDL's offscreen video driver (set for this suite by CTest).
class WindowPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tarmac-window-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        GameBoot::WindowOptions options;
        options.width = Width;
        options.height = Height;
        options.softwareRenderer = true;
        options.screenshotDir = folder_.string();
        window_ = std::make_unique<GameBoot::WindowPresenter>(options);
    }
    void TearDown() override {
        window_.reset();
        fs::remove_all(folder_);
    }
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
    static void Click(const GameBoot::Rect& rect) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = rect.CentreX();
        event.button.y = rect.CentreY();
        Push(event);
    }
    static void Key(SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        Push(event);
    }

    fs::path folder_;
    std::unique_ptr<GameBoot::WindowPresenter> window_;
};

TEST_F(WindowPresenterTest, ClicksAndKeysBecomeCommands) {
    window_->Present(Retry(), Status());
    window_->Poll();  // what the window itself reported on opening
    const auto oneButton = WindowLayout::Compute(Width, Height, false);
    const auto twoButtons = WindowLayout::Compute(Width, Height, true);
    Click(oneButton.confirmButton);
    Click(twoButtons.cancelButton);  // nothing is drawn there on a one-button dialog
    Key(SDLK_ESCAPE);
    Key(SDLK_RETURN);
    Key(SDLK_q);
    Key(SDLK_a);
    EXPECT_EQ(window_->Poll(), (std::vector<Command>{Command::Confirm, Command::Cancel, Command::Confirm, Command::Quit}));

    window_->Present(UpdatePrompt(), Status());
    Click(twoButtons.cancelButton);
    Click(twoButtons.confirmButton);
    EXPECT_EQ(window_->Poll(), (std::vector<Command>{Command::Cancel, Command::Confirm}));

    window_->Present(Downloading(), Status());
    Click(twoButtons.confirmButton);  // no dialog, no button
    EXPECT_EQ(window_->Poll(), std::vector<Command>{});
}

TEST_F(WindowPresenterTest, ClosingTheWindowIsOneCommand) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(window_->Window());
    Push(close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_EQ(window_->Poll(), std::vector<Command>{Command::CloseWindow});
}

TEST_F(WindowPresenterTest, ScreenshotsOfEachStageAtTheWindowsSize) {
    window_->Present(UpdatePrompt(), Status());
    window_->Present(Downloading(), Status());
    SDL_SetWindowSize(window_->Window(), 960, 540);
    window_->Poll();
    BootScreenModel full = Downloading();
    full.progress = 1;
    full.stageText = "正在下载资源 100%（3/3 项，2.0 MB / 2.0 MB）";
    window_->Present(full, Status());
    window_->Present(Login(), Status());
    const std::pair<const char*, int> expected[] = {
        {"01-update-prompt.png", Width}, {"02-download-first.png", Width}, {"03-download-last.png", 960}, {"04-login.png", 960}};
    for (auto& [name, width] : expected) {
        auto shot = GameBootTest::LoadPicture(folder_ / name);
        ASSERT_TRUE(shot) << name;
        EXPECT_EQ(shot->w, width) << name;
        EXPECT_EQ(shot->h, width * 9 / 16) << name;
    }
    // After the resize the layout scaled with the window: the full bar is where the layout of
    // 960 x 540 puts it, in the bar's colour.
    auto last = GameBootTest::LoadPicture(folder_ / "03-download-last.png");
    ASSERT_TRUE(last);
    const auto bar = WindowLayout::Compute(960, 540, false).bar;
    for (int x : {bar.x + 4, bar.CentreX(), bar.x + bar.w - 4}) {
        const auto* row = static_cast<const Uint8*>(last->pixels) + bar.CentreY() * last->pitch;
        SDL_Color c{};
        SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], last->format, &c.r, &c.g, &c.b);
        EXPECT_NEAR(c.r, 63, 8) << x;
        EXPECT_NEAR(c.g, 182, 8) << x;
        EXPECT_NEAR(c.b, 255, 8) << x;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 4);
}

// A player cannot shrink the window below the size at which the screen's texts are readable and
// fit their places.
TEST_F(WindowPresenterTest, TheWindowKeepsItsSmallestReadableSize) {
    SDL_SetWindowSize(window_->Window(), 200, 100);
    window_->Poll();
    const auto [w, h] = window_->Size();
    EXPECT_EQ(w, GameBoot::WindowPresenter::MinimumWidth);
    EXPECT_EQ(h, GameBoot::WindowPresenter::MinimumHeight);
}

TEST(WindowUnavailableTest, AFontFileThatIsNoFontIsNamed) {
    GameBoot::WindowOptions options;
    options.softwareRenderer = true;
    const fs::path notAFont = fs::path(TARMAC_SOURCE_DIR) / "samples/game/assets/v1/textures/logo.png";
    options.font = GameBoot::FontFile{notAFont.string(), 0};
    try {
        GameBoot::WindowPresenter window(options);
        ADD_FAILURE() << "a window with no usable font";
    } catch (const GameBoot::WindowUnavailable& e) {
        EXPECT_NE(std::string(e.what()).find("cannot open the font " + notAFont.string()), std::string::npos) << e.what();
    }
    EXPECT_NE(GameBoot::FontLocator::MissingFontMessage().find("fonts-wqy-microhei"), std::string::npos);
}

// Sets an environment variable (or removes it, for nullptr) and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Without a display SDL's video still starts, on its offscreen driver, which shows nothing: a
// window there would be one no player sees, and a dialog in it would wait for ever. Unless
// SDL_VIDEODRIVER asks for that driver, there is no window, and the default presenter is not it.
TEST(WindowUnavailableTest, NoDisplayIsNoWindow) {
    for (const char* display : {static_cast<const char*>(nullptr), ":4093"}) {
        const std::string label = display ? std::string("DISPLAY=") + display : "no DISPLAY";
        ScopedVariable driver("SDL_VIDEODRIVER", nullptr);
        ScopedVariable x11("DISPLAY", display);
        ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
        try {
            GameBoot::SdlSession session;
            ADD_FAILURE() << label << ": SDL's video started on " << SDL_GetCurrentVideoDriver();
        } catch (const GameBoot::WindowUnavailable& e) {
            EXPECT_NE(std::string(e.what()).find("no display"), std::string::npos) << label << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << e.what();
        }
        EXPECT_NE(GameBoot::ChooseDefaultPresenter(GameBoot::PresenterEnvironment::Current()),
                  GameBoot::PresenterKind::Window)
            << label;
    }
    // Asked for by name, the offscreen driver is what tests and screenshots without a display use.
    ScopedVariable driver("SDL_VIDEODRIVER", "offscreen");
    EXPECT_NO_THROW(GameBoot::SdlSession());
}

}  // namespace
