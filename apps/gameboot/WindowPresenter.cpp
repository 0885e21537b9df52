/*
 * Owns the boot screen's window and renderer, turns SDL events into commands and shows frames
 * through the painter. Poll collects input and marks the window dirty when its content may be
 * lost; Present paints only if something differs from the last shown frame or a screenshot is due.
 * The last shown model and status are kept for that comparison, for hit testing clicks and for
 * screenshots of the previous frame.
 */
#include "apps/gameboot/WindowPresenter.h"

#include <SDL_image.h>

#include <algorithm>

#include "apps/gameboot/WindowLayout.h"

namespace GameBoot {
namespace {

// A font given in the options wins over the search. It is looked up before the window is created,
// so a missing font fails without a window flashing up.
FontFile FindFont(const std::optional<FontFile>& given) {
    if (given) return *given;
    if (auto found = FontLocator::FindCjkFont()) return *found;
    throw WindowUnavailable(FontLocator::MissingFontMessage());
}

}  // namespace

WindowPresenter::WindowPresenter(WindowOptions options)
    : options_(std::move(options)) {
    const FontFile font = FindFont(options_.font);
    window_.reset(SDL_CreateWindow(Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                                   options_.height, SDL_WINDOW_RESIZABLE));
    if (!window_) throw WindowUnavailable(SdlError("cannot open the window"));
    // A requested size below the usual minimum lowers the minimum too, so the window keeps the
    // size it was asked for.
    SDL_SetWindowMinimumSize(window_.get(), std::min(options_.width, MinimumWidth),
                             std::min(options_.height, MinimumHeight));
    // The software renderer draws into the window's own framebuffer; without this hint SDL would
    // back that framebuffer with an OpenGL texture, and the "software" frames would go through
    // the GL driver after all.
    if (options_.softwareRenderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const Uint32 flags = SDL_RENDERER_TARGETTEXTURE;
    if (!options_.softwareRenderer) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, flags | SDL_RENDERER_ACCELERATED));
    // Reached with no renderer either because software was requested or because the accelerated
    // one could not be created, so the software renderer is also the fallback.
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, flags | SDL_RENDERER_SOFTWARE));
    if (!renderer_) throw WindowUnavailable(SdlError("cannot create a renderer"));
    painter_ = std::make_unique<WindowPainter>(renderer_.get(), font);
    if (!options_.screenshotDir.empty()) std::filesystem::create_directories(options_.screenshotDir);
}

// The painter's textures go before the renderer, the renderer before the window.
WindowPresenter::~WindowPresenter() {
    painter_.reset();
    renderer_.reset();
    window_.reset();
}

std::pair<int, int> WindowPresenter::Size() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
    return {w, h};
}

// Keys give a command whether or not a dialog is shown; clicks count only on the buttons of a
// drawn dialog.
std::optional<Command> WindowPresenter::Translate(const SDL_Event& event) const {
    switch (event.type) {
        case SDL_QUIT: return Command::CloseWindow;
        case SDL_KEYDOWN:
            // A held key sends repeats; dropping them keeps one long press from confirming several
            // dialogs in a row.
            if (event.key.repeat) return std::nullopt;
            switch (event.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER: return Command::Confirm;
                case SDLK_ESCAPE: return Command::Cancel;
                case SDLK_q: return Command::Quit;
                default: return std::nullopt;
            }
        case SDL_MOUSEBUTTONUP: {
            // The hit test uses the model last presented, not a newer one, so a click applies to
            // the buttons the user saw. Before the first frame there is nothing to hit.
            if (event.button.button != SDL_BUTTON_LEFT || !drawnModel_ || !drawnModel_->bootScreenVisible ||
                !drawnModel_->dialogVisible)
                return std::nullopt;
            // Window coordinates to the renderer's pixels (they differ on a high-density screen).
            int windowW = 1, windowH = 1;
            SDL_GetWindowSize(window_.get(), &windowW, &windowH);
            const auto [w, h] = Size();
            // With a window 1280 wide and an output of 2560, a click at 640 becomes 640 * 2560 /
            // 1280 = 1280. The max guards against dividing by zero.
            const int x = event.button.x * w / std::max(windowW, 1);
            const int y = event.button.y * h / std::max(windowH, 1);
            const auto layout = WindowLayout::Compute(w, h, drawnModel_->cancelVisible);
            if (layout.confirmButton.Contains(x, y)) return Command::Confirm;
            // Without a cancel button its rectangle is empty, and Contains is false for an empty
            // one.
            if (layout.cancelButton.Contains(x, y)) return Command::Cancel;
            return std::nullopt;
        }
        default: return std::nullopt;
    }
}

std::vector<Command> WindowPresenter::Poll() {
    std::vector<Command> commands;
    SDL_Event event;
    bool closing = false;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT) {
            // Closing the only window also sends SDL_QUIT, which stands for both.
            if (event.window.event != SDL_WINDOWEVENT_CLOSE) dirty_ = true;
            continue;
        }
        if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
            painter_->Invalidate();
            dirty_ = true;
            continue;
        }
        auto command = Translate(event);
        // Several close requests in one poll become a single CloseWindow; other commands keep
        // their order and number.
        if (!command || (*command == Command::CloseWindow && closing)) continue;
        closing = closing || *command == Command::CloseWindow;
        commands.push_back(*command);
    }
    return commands;
}

void WindowPresenter::Present(const BootScreenModel& model, const HostStatus& status) {
    images_.Refresh();
    const auto shots = options_.screenshotDir.empty() ? std::vector<ScreenshotStages::Shot>{} : stages_.Next(model);
    const auto [w, h] = Size();
    const std::filesystem::path folder = options_.screenshotDir;
    for (const auto& shot : shots) {
        // The earlier state is painted again for its picture, with the current images and window
        // size. It is not presented: a non-empty shot list forces the current model to be painted
        // over it below. With no earlier frame the shot is skipped.
        if (!shot.previousFrame || !drawnModel_) continue;
        painter_->Paint(*drawnModel_, *drawnStatus_, images_, w, h);
        SaveScreenshot(folder / shot.fileName);
    }
    // The missing-model test comes before the dereferences, and drawnStatus_ is set together with
    // drawnModel_, so both hold values when compared.
    const bool changed = dirty_ || images_.Generation() != drawnImages_ || !drawnModel_ || model != *drawnModel_ ||
                         status != *drawnStatus_;
    if (!changed && shots.empty()) return;
    painter_->Paint(model, status, images_, w, h);
    // Read before presenting: after it the back buffer's content is undefined for some renderers.
    for (const auto& shot : shots)
        if (!shot.previousFrame) SaveScreenshot(folder / shot.fileName);
    SDL_RenderPresent(renderer_.get());
    // The drawn state is recorded after presenting. If painting or saving throws, the frame still
    // counts as not shown and the next call paints again.
    dirty_ = false;
    drawnImages_ = images_.Generation();
    drawnModel_ = model;
    drawnStatus_ = status;
}

void WindowPresenter::SaveScreenshot(const std::filesystem::path& file) const {
    const auto [w, h] = Size();
    SdlPtr<SDL_Surface> shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    // The surface has the same format as the one requested here, so the pixels are read straight
    // into it, row by row with its own pitch.
    if (!shot || SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) != 0)
        throw WindowUnavailable(SdlError("cannot read the window's pixels"));
    if (IMG_SavePNG(shot.get(), file.c_str()) != 0) throw WindowUnavailable(SdlError("cannot write " + file.string()));
}

}  // namespace GameBoot
