#pragma once
// WindowPainter: draws one frame of the boot screen with an SDL renderer: the background and the
// logo from the resource package, the progress bar with the stage text and the host's download
// line, the dialog with its buttons, or the login screen's texts once the boot screen is gone.
// It draws where WindowLayout says, so clicks land on what is drawn. A stage text, dialog title,
// dialog content or button label too long for its place is drawn smaller (down to the layout's
// small size) and wrapped; what does not fit even then is left out, the last line shown ending
// in "…". Nothing is drawn outside its place.
//
//   GameBoot::WindowPainter painter(renderer, font);
//   painter.Paint(model, status, images, width, height);   // then SDL_RenderPresent
//
// Cost: the parts that rarely change (background, logo, the footer) are composed once into a
// layer texture and copied whole each frame; texts are rendered once and kept while they are
// drawn in consecutive frames. Main thread only; the renderer must outlive the painter.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "apps/gameboot/BootScreenModel.h"
#include "apps/gameboot/FontLocator.h"
#include "apps/gameboot/PackageImages.h"
#include "apps/gameboot/SdlHandles.h"
#include "apps/gameboot/WindowLayout.h"

namespace GameBoot {

class WindowPainter final {
public:
    // Throws WindowUnavailable when the font cannot be opened.
    WindowPainter(SDL_Renderer* renderer, FontFile font);

    void Paint(const BootScreenModel& model, const HostStatus& status, const PackageImages& images, int width,
               int height);
    // The renderer lost its target textures (SDL_RENDER_TARGETS_RESET): compose the layer again.
    void Invalidate() { layer_.reset(); }

    // The hint in the bottom right corner.
    static constexpr const char* QuitHint = "按 q 或关闭窗口退出";
    static constexpr const char* FinishedHint = "按 Enter、q 或关闭窗口退出";

private:
    enum class Align { Left, Centre, Right };
    struct Text {
        SdlPtr<SDL_Texture> texture;
        int w = 0, h = 0;
        uint64_t usedInFrame = 0;
    };
    using TextKey = std::tuple<int, uint32_t, std::string>;  // font size, colour, text
    struct FittedText {
        int pixels = 0;
        int lineSkip = 0;
        std::vector<std::string> lines;
    };

    TTF_Font* Font(int pixels);
    const Text& RenderText(const std::string& text, int pixels, SDL_Color colour);
    void DrawText(const std::string& text, int pixels, SDL_Color colour, const Rect& area, Align align);
    FittedText FitText(const std::string& text, int pixels, int smallest, const Rect& area);
    // `text` fitted into `area` (FitText), its lines centred in the area's height or from its top.
    void DrawFitted(const std::string& text, int pixels, int smallest, SDL_Color colour, const Rect& area, Align align,
                    bool fromTop);
    void UploadImages(const PackageImages& images);
    void ComposeLayer(const HostStatus& status, const WindowLayout& layout, bool dimmed, int width, int height);
    void DrawImage(SDL_Texture* texture, const Rect& area, bool cover);
    void DrawProgress(const BootScreenModel& model, const HostStatus& status, const WindowLayout& layout);
    void DrawDialog(const BootScreenModel& model, const WindowLayout& layout);
    void DrawButton(const Rect& area, const std::string& label, bool primary, const WindowLayout& layout);
    void DrawLogin(const BootScreenModel& model, const WindowLayout& layout);
    void FillRect(const Rect& area, SDL_Color colour);
    void DropUnusedTexts();

    SDL_Renderer* renderer_;
    FontFile font_;
    std::map<int, SdlPtr<TTF_Font>> fonts_;
    std::map<TextKey, Text> texts_;
    uint64_t frame_ = 0;

    SdlPtr<SDL_Texture> logo_;
    SdlPtr<SDL_Texture> background_;
    uint64_t uploaded_ = UINT64_MAX;  // the images' generation the textures hold

    SdlPtr<SDL_Texture> layer_;  // background, logo and footer, composed
    std::tuple<uint64_t, int, int, bool, std::string, bool> layerKey_;
};

}  // namespace GameBoot
