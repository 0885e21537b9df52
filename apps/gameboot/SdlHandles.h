#pragma once
// Owning handles for SDL, SDL_ttf and SDL_image objects, and the session that starts and stops
// the three libraries. Every SDL object the window presenter holds is one of these.

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace GameBoot {

struct SdlDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};

template <class T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

// The window cannot be had (no video, no renderer, no font): the message says what is missing.
class WindowUnavailable final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Starts SDL's video, SDL_ttf and SDL_image (PNG) for its lifetime; throws WindowUnavailable
// with SDL's reason when one does not start. Sessions nest. SDL is kept off the signals: SIGINT
// and SIGTERM end the program as they would without a window.
// Without a display SDL's video starts anyway, on a driver that shows nothing (offscreen,
// dummy): that is refused as "no display", unless SDL_VIDEODRIVER names that driver (tests and
// screenshots drawn without a display).
class SdlSession final {
public:
    SdlSession();
    ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
};

// SDL's last error with `what` in front.
std::string SdlError(const std::string& what);

}  // namespace GameBoot
