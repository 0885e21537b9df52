#pragma once
// WindowPresenter: the boot screen in a window (SDL2, with SDL_ttf for the text and SDL_image for
// the package's pictures), drawn by WindowPainter from the same widget state the terminal shows.
//
// Input: Enter confirms, Esc cancels, q quits, a click on a drawn button presses it, and the
// window's close button asks to quit; the host turns these Commands into the scene's button
// presses (so a hidden button is not pressed). The window is resizable down to MinimumWidth x
// MinimumHeight and the layout scales.
// A frame is drawn only when something on it changed (or the window was uncovered), so a waiting
// screen costs nothing.
//
// Screenshots: with a folder given, a PNG of the window is written at each stage change
// (ScreenshotStages), "01-update-prompt.png", "02-download-first.png", ...
//
//   GameBoot::WindowPresenter window({.screenshotDir = "shots"});   // throws WindowUnavailable
//
// Main thread only; one at a time.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "apps/gameboot/FontLocator.h"
#include "apps/gameboot/PackageImages.h"
#include "apps/gameboot/Presenter.h"
#include "apps/gameboot/ScreenshotStages.h"
#include "apps/gameboot/SdlHandles.h"
#include "apps/gameboot/WindowPainter.h"

namespace GameBoot {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string screenshotDir;      // empty: no screenshots
    bool softwareRenderer = false;  // SDL's software renderer instead of the best available
    std::optional<FontFile> font;   // found with FontLocator when not given
};

class WindowPresenter final : public Presenter {
public:
    static constexpr const char* Title = "Tarmac";
    // The smallest window the player can resize to (a smaller WindowOptions size lowers it): below
    // it the screen's texts would be too small to read and no longer fit their places.
    static constexpr int MinimumWidth = 640;
    static constexpr int MinimumHeight = 360;

    // Opens the window. Throws WindowUnavailable naming what is missing (video, renderer, font:
    // the font's message names the Debian package to install).
    explicit WindowPresenter(WindowOptions options);
    ~WindowPresenter() override;

    // Reads the pictures shipped in the app, shown until the boot's package has its own.
    void BeforeBoot() override { images_.ReadBuiltin(); }
    std::vector<Command> Poll() override;
    void Present(const BootScreenModel& model, const HostStatus& status) override;

    // The SDL window (for tests and tools that drive it).
    SDL_Window* Window() const { return window_.get(); }
    // The window's size now, in the pixels the layout and the clicks use.
    std::pair<int, int> Size() const;
    // Writes what the window shows now as a PNG; throws WindowUnavailable when it cannot.
    void SaveScreenshot(const std::filesystem::path& file) const;

private:
    void Draw(const BootScreenModel& model, const HostStatus& status);
    std::optional<Command> Translate(const SDL_Event& event) const;

    WindowOptions options_;
    SdlSession session_;
    SdlPtr<SDL_Window> window_;
    SdlPtr<SDL_Renderer> renderer_;
    std::unique_ptr<WindowPainter> painter_;
    PackageImages images_;
    ScreenshotStages stages_;
    bool dirty_ = true;  // the window needs drawing whatever the model says
    uint64_t drawnImages_ = UINT64_MAX;
    std::optional<BootScreenModel> drawnModel_;
    std::optional<HostStatus> drawnStatus_;
};

}  // namespace GameBoot
