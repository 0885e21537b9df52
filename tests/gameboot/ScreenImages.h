#pragma once
// Pictures for the window tests: the sample game's textures, software rendering of a boot screen
// into a surface, and comparison with a reference picture inside chosen regions.
//
// A comparison counts the pixels of a region whose colour differs from the reference by more than
// a tolerance in any channel, and gives their share of the region. Text is drawn with whatever
// CJK font the machine has, so regions with text allow a few per cent; regions of pictures and
// shapes (the logo, the bar) allow almost none. A missing bar, another logo or an undrawn dialog
// changes most of its region.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/gameboot/FontLocator.h"
#include "apps/gameboot/PackageImages.h"
#include "apps/gameboot/SdlHandles.h"
#include "apps/gameboot/WindowLayout.h"
#include "apps/gameboot/WindowPainter.h"

namespace GameBootTest {

using GameBoot::Rect;
using GameBoot::SdlPtr;

inline std::filesystem::path ReferenceDir() { return std::filesystem::path(TARMAC_SOURCE_DIR) / "tests/gameboot/reference"; }

// TARMAC_UPDATE_REFERENCES=1 writes the references instead of comparing with them.
inline bool UpdatingReferences() {
    const char* value = std::getenv("TARMAC_UPDATE_REFERENCES");
    return value && *value && std::string(value) != "0";
}

inline SdlPtr<SDL_Surface> LoadPicture(const std::filesystem::path& path) {
    SdlPtr<SDL_Surface> loaded(IMG_Load(path.c_str()));
    if (!loaded) return nullptr;
    return SdlPtr<SDL_Surface>(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

inline SdlPtr<SDL_Surface> SampleTexture(const std::string& version, const std::string& name) {
    return LoadPicture(std::filesystem::path(TARMAC_SOURCE_DIR) / "samples/game/assets" / version / "textures" / name);
}

// The share (0..1) of pixels in `region` whose colour differs by more than `tolerance`.
inline double MismatchShare(SDL_Surface* actual, SDL_Surface* reference, const Rect& region, int tolerance = 40) {
    if (!actual || !reference || actual->w != reference->w || actual->h != reference->h) return 1.0;
    int differing = 0, total = 0;
    for (int y = region.y; y < region.y + region.h && y < actual->h; ++y) {
        const auto* a = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(actual->pixels) + y * actual->pitch);
        const auto* b = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(reference->pixels) + y * reference->pitch);
        for (int x = region.x; x < region.x + region.w && x < actual->w; ++x) {
            ++total;
            for (int shift : {0, 8, 16}) {
                const int ca = static_cast<int>((a[x] >> shift) & 0xFF), cb = static_cast<int>((b[x] >> shift) & 0xFF);
                if (std::abs(ca - cb) > tolerance) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return total == 0 ? 1.0 : static_cast<double>(differing) / total;
}

// A boot screen drawn by the window's painter with SDL's software renderer into a surface.
class SoftwareScreen {
public:
    SoftwareScreen(int width, int height)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer_(SDL_CreateSoftwareRenderer(surface_.get())) {
        auto font = GameBoot::FontLocator::FindCjkFont();
        if (!font) throw GameBoot::WindowUnavailable(GameBoot::FontLocator::MissingFontMessage());
        painter_ = std::make_unique<GameBoot::WindowPainter>(renderer_.get(), *font);
    }
    ~SoftwareScreen() {
        painter_.reset();
        renderer_.reset();
    }
    SDL_Surface* Draw(const GameBoot::BootScreenModel& model, const GameBoot::HostStatus& status,
                      const std::string& logoVersion) {
        images_.Use(SampleTexture(logoVersion, "logo.png"), SampleTexture(logoVersion, "background.png"));
        painter_->Paint(model, status, images_, surface_->w, surface_->h);
        SDL_RenderPresent(renderer_.get());
        return surface_.get();
    }

private:
    SdlPtr<SDL_Surface> surface_;
    SdlPtr<SDL_Renderer> renderer_;
    std::unique_ptr<GameBoot::WindowPainter> painter_;
    GameBoot::PackageImages images_;
};

}  // namespace GameBootTest
