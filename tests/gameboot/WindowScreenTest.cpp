// The window's boot screen, drawn offscreen with SDL's software renderer: whole screens against
// reference pictures (tests/gameboot/reference, rewritten with TARMAC_UPDATE_REFERENCES=1), and
// the window presenter itself on SDL's offscreen video driver: clicks, keys, closing, resizing and
// the screenshots of each stage.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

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

}  // namespace
