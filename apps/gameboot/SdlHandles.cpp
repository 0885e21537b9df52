#include "apps/gameboot/SdlHandles.h"

#include <SDL_image.h>

namespace GameBoot {

std::string SdlError(const std::string& what) { return what + ": " + SDL_GetError(); }

SdlSession::SdlSession() {
    // Ctrl-C in the terminal that started the window ends the program as usual, instead of SDL
    // turning it into a quit event (its handlers go in when the video starts).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw WindowUnavailable(SdlError("SDL video did not start"));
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
