#pragma once
// PackageImages: the boot screen's pictures, read from the resource package "GameRes" as the
// package has them now: the logo and the background (PNG files, loaded through the package's
// asset loads as raw bytes and decoded here). When the package turns to another version, each
// picture is read again as soon as that version's file is on the device, so the screen shows the
// v1 logo until the download of v2 has brought v2's logo, and v2's from then on. A picture the
// package does not have (yet) keeps the last one shown; before any, it is null.
//
// Until the boot's package has an active version, the pictures come from the package shipped in
// the app (ReadBuiltin, before the boot starts): in host mode the boot goes straight to the CDN's
// version, whose files may not be on the device yet, so without them a first boot would show no
// logo until its download ended.
//
//   images.ReadBuiltin();                   // once, before the first scene loads
//   images.Refresh();                       // once per frame, cheap when nothing changed
//   if (images.Generation() != uploaded) ...upload images.Logo() again...
//
// Main thread only (package loads are).

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "apps/gameboot/SdlHandles.h"
#include "platform/assets/ResourcePackage.h"

namespace GameBoot {

class PackageImages final {
public:
    static constexpr std::string_view LogoAddress = "Assets/GameRes/textures/logo.png";
    static constexpr std::string_view BackgroundAddress = "Assets/GameRes/textures/background.png";
    // Longest wait for the built-in package's pictures.
    static constexpr int BuiltinReadSeconds = 10;

    void Refresh();
    // Reads the pictures of the built-in package (offline; stepping frames until its operations
    // end) and destroys the package manager again, so the boot starts from nothing as usual.
    // Call before the first scene loads. Without a built-in package it reads nothing.
    void ReadBuiltin();
    // Pictures from elsewhere (tests, tools that render screens without a package).
    void Use(SdlPtr<SDL_Surface> logo, SdlPtr<SDL_Surface> background);

    SDL_Surface* Logo() const { return logo_.surface.get(); }
    SDL_Surface* Background() const { return background_.surface.get(); }
    // The package version the logo was last read from ("" before).
    const std::string& LogoVersion() const { return logo_.version; }
    // Grows by one whenever a picture changes.
    uint64_t Generation() const { return generation_; }

    // Decodes PNG bytes; null (with the reason in `error`) when they are not a picture.
    static SdlPtr<SDL_Surface> Decode(const void* bytes, size_t size, std::string& error);

private:
    struct Picture {
        std::string_view address;
        SdlPtr<SDL_Surface> surface;
        std::string version;             // the version it was read for
        const void* package = nullptr;   // identity only: a new package (a retry) reads again
    };
    // Reads the picture again when the package moved on and its file is on the device.
    void Refresh(Assets::ResourcePackage& package, Picture& picture);

    Picture logo_{LogoAddress, nullptr, "", nullptr};
    Picture background_{BackgroundAddress, nullptr, "", nullptr};
    uint64_t generation_ = 0;
};

}  // namespace GameBoot
