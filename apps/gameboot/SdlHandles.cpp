#include "apps/gameboot/SdlHandles.h"

#include <SDL_image.h>

#include <cstdlib>

namespace GameBoot {
namespace {

// SDL's video drivers that show nothing on any screen: SDL falls back to them when there is no
// display, and a window there is one no player sees.
bool ShowsNothing(const char* driver) {
    for (const char* name : {"offscreen", "dummy", "evdev"})
        if (SDL_strcasecmp(driver, name) == 0) return true;
    return false;
}

// The display the environment names, for the message of a window that cannot open.
std::string DisplayNamed() {
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        named += (named.empty() ? "" : ", ") + std::string(variable) + "=" + value;
    }
    return named.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : named + " cannot be opened";
}

}  // namespace

std::string SdlError(const std::string& what) { return what + ": " + SDL_GetError(); }

SdlSession::SdlSession() {
    // Ctrl-C in the terminal that started the window ends the program as usual, instead of SDL
    // turning it into a quit event (its handlers go in when the video starts).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw WindowUnavailable(SdlError("SDL video did not start"));
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && ShowsNothing(driver) && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowUnavailable("no display to open the window on (" + DisplayNamed() + "): SDL's video found only its " +
                                driver + " driver, which shows nothing; set SDL_VIDEODRIVER=offscreen to draw without a "
                                "display");
    }
    if (TTF_Init() != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowUnavailable(SdlError("SDL_ttf did not start"));
    }
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        TTF_Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowUnavailable(SdlError("SDL_image has no PNG support"));
    }
}

SdlSession::~SdlSession() {
    IMG_Quit();
    TTF_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace GameBoot
