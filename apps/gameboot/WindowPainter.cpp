/*
 * Draws a frame in layers: a cached texture with background, logo and footer, then the progress
 * bar or the login lines, then the dialog on top. Paint drives everything and computes one layout
 * that the drawing methods share. Fonts are cached by pixel size and rendered texts by size,
 * colour and content; a frame counter decides which texts survive. The layer is composed again
 * when its key changes or its texture is gone.
 */
#include "apps/gameboot/WindowPainter.h"

#include <algorithm>
#include <cmath>

#include "apps/gameboot/DisplayWidth.h"
#include "apps/gameboot/HostTexts.h"

namespace GameBoot {
namespace {

constexpr SDL_Color Base{15, 34, 51, 255};
constexpr SDL_Color BarTrack{10, 23, 34, 230};
constexpr SDL_Color BarFill{63, 182, 255, 255};
constexpr SDL_Color BarEdge{143, 211, 255, 255};
constexpr SDL_Color StageColour{255, 255, 255, 255};
constexpr SDL_Color DownloadColour{191, 227, 255, 255};
constexpr SDL_Color FooterColour{169, 188, 207, 255};
constexpr SDL_Color Shade{0, 0, 0, 150};
constexpr SDL_Color Panel{245, 247, 250, 255};
constexpr SDL_Color PanelEdge{43, 58, 74, 255};
constexpr SDL_Color TitleColour{22, 33, 44, 255};
constexpr SDL_Color Separator{213, 220, 228, 255};
constexpr SDL_Color ContentColour{58, 71, 84, 255};
constexpr SDL_Color Primary{45, 140, 240, 255};
constexpr SDL_Color PrimaryLabel{255, 255, 255, 255};
constexpr SDL_Color Secondary{221, 227, 234, 255};
constexpr SDL_Color SecondaryLabel{58, 71, 84, 255};
constexpr SDL_Color LoginColour{255, 255, 255, 255};

// Behind a dialog the rest of the screen is shaded; the bar and its texts are drawn darker to match.
SDL_Color Dim(SDL_Color colour, bool dimmed) {
    if (!dimmed) return colour;
    // Shade has alpha 150, so black over a colour leaves (255 - 150) / 255 = 105 / 255 of it. The
    // same factor here makes directly drawn parts match the shaded layer: 255 becomes 105.
    auto d = [](Uint8 c) { return static_cast<Uint8>(c * 105 / 255); };
    return {d(colour.r), d(colour.g), d(colour.b), colour.a};
}

// Packs a colour into one ordered integer because SDL_Color has no comparison and cannot be part
// of a map key itself.
uint32_t Pack(SDL_Color c) {
    return (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | uint32_t{c.a};
}

SDL_Rect ToSdl(const Rect& r) { return {r.x, r.y, r.w, r.h}; }

}  // namespace

WindowPainter::WindowPainter(SDL_Renderer* renderer, FontFile font) : renderer_(renderer), font_(std::move(font)) {
    Font(24);  // fails here, not in the middle of a frame, when the file is no font
}

TTF_Font* WindowPainter::Font(int pixels) {
    // The lookup creates an empty entry for a new size. If opening fails the entry stays empty, so
    // a later call tries again instead of returning null.
    auto& font = fonts_[pixels];
    if (!font) {
        font.reset(TTF_OpenFontIndex(font_.path.c_str(), pixels, font_.index));
        if (!font) throw WindowUnavailable(SdlError("cannot open the font " + font_.path));
    }
    return font.get();
}

// Returns the cached texture for this text, rendering it on first use. The reference stays valid
// while other texts are added, as map nodes do not move; it ends when DropUnusedTexts erases the
// entry. A failed rendering leaves the texture null, which DrawText skips and a later call
// retries.
const WindowPainter::Text& WindowPainter::RenderText(const std::string& text, int pixels, SDL_Color colour) {
    Text& entry = texts_[TextKey{pixels, Pack(colour), text}];
    // Marked before the cache check, so a hit also counts as use and the entry outlives this
    // frame.
    entry.usedInFrame = frame_;
    if (entry.texture) return entry;
    SdlPtr<SDL_Surface> surface(TTF_RenderUTF8_Blended(Font(pixels), text.c_str(), colour));
    if (!surface) return entry;
    entry.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    entry.w = surface->w;
    entry.h = surface->h;
    return entry;
}

void WindowPainter::DrawText(const std::string& text, int pixels, SDL_Color colour, const Rect& area, Align align) {
    if (text.empty() || area.Empty()) return;
    const Text& t = RenderText(text, pixels, colour);
    if (!t.texture) return;
    const int w = std::min(t.w, area.w);  // a line wider than its area is cut at the area's edge
    const int x = align == Align::Left ? area.x : align == Align::Right ? area.x + area.w - w : area.x + (area.w - w) / 2;
    const SDL_Rect source{0, 0, w, t.h};
    // The text keeps its rendered size and is centred in height: a 20 pixel high text in a 34
    // pixel area starts 7 below its top. Source and target have equal sizes, so nothing is
    // stretched.
    const SDL_Rect target{x, area.y + (area.h - t.h) / 2, w, t.h};
    SDL_RenderCopy(renderer_, t.texture.get(), &source, &target);
}

// The largest size from `pixels` down to `smallest` at which the wrapped lines fit in the area's
// height; at `smallest`, as many lines as fit (at least one).
WindowPainter::FittedText WindowPainter::FitText(const std::string& text, int pixels, int smallest, const Rect& area) {
    FittedText fitted;
    // Each size is wrapped afresh, since a smaller font changes both the line breaks and the
    // number of lines that fit. With an area 60 high and a line skip of 28, two lines fit; if the
    // text needs three, the next smaller size is tried. The loop ends at the latest at `smallest`.
    for (int size = pixels;; --size) {
        TTF_Font* font = Font(size);
        const auto advance = [font](char32_t c) {
            int minX = 0, maxX = 0, minY = 0, maxY = 0, width = 0;
            // A glyph whose metrics cannot be read counts as zero wide, so it does not stop the
            // wrapping.
            return TTF_GlyphMetrics32(font, static_cast<Uint32>(c), &minX, &maxX, &minY, &maxY, &width) == 0 ? width : 0;
        };
        fitted.pixels = size;
        fitted.lineSkip = std::max(TTF_FontLineSkip(font), 1);
        fitted.lines = WrapToWidth(text, area.w, advance);
        const size_t room = static_cast<size_t>(std::max(area.h / fitted.lineSkip, 1));
        if (fitted.lines.size() <= room) return fitted;
        if (size > smallest) continue;
        // Reached when there are more lines than room, and room is at least 1, so resize only
        // drops lines and back() exists.
        fitted.lines.resize(room);
        fitted.lines.back() = CutWithEllipsis(fitted.lines.back(), area.w, advance);
        return fitted;
    }
}

void WindowPainter::DrawFitted(const std::string& text, int pixels, int smallest, SDL_Color colour, const Rect& area,
                               Align align, bool fromTop) {
    if (text.empty() || area.Empty()) return;
    const FittedText fitted = FitText(text, pixels, std::min(smallest, pixels), area);
    const int block = static_cast<int>(fitted.lines.size()) * fitted.lineSkip;
    // Three lines of 20 in an area 100 high start at (100 - 60) / 2 = 20. A block taller than the
    // area starts at its top, because the difference is held at 0.
    Rect line{area.x, fromTop ? area.y : area.y + std::max(area.h - block, 0) / 2, area.w, fitted.lineSkip};
    for (const auto& text : fitted.lines) {
        DrawText(text, fitted.pixels, colour, line, align);
        line.y += fitted.lineSkip;
    }
}

void WindowPainter::FillRect(const Rect& area, SDL_Color colour) {
    // Blending is needed for translucent colours such as Shade; opaque ones overwrite what is
    // below. The mode is set on each call because the renderer keeps it from the previous one.
    SDL_SetRenderDrawBlendMode(renderer_, colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
    const SDL_Rect r = ToSdl(area);
    SDL_RenderFillRect(renderer_, &r);
}

void WindowPainter::UploadImages(const PackageImages& images) {
    // The textures are rebuilt only when the images' generation moves on. The stored number is
    // also part of the layer's key, so new images make ComposeLayer run again.
    if (images.Generation() == uploaded_) return;
    uploaded_ = images.Generation();
    logo_.reset(images.Logo() ? SDL_CreateTextureFromSurface(renderer_, images.Logo()) : nullptr);
    background_.reset(images.Background() ? SDL_CreateTextureFromSurface(renderer_, images.Background()) : nullptr);
    if (background_) SDL_SetTextureBlendMode(background_.get(), SDL_BLENDMODE_NONE);
}

// Scales a picture without distortion, centred on the area. Fitting takes the smaller ratio,
// covering the larger. A 1000 x 1000 picture in a 480 x 160 area is fitted as 160 x 160, but
// covers as 480 x 480 and sticks out by 160 above and below. Covering is therefore used for the
// full-screen background, where the render target clips the excess.
void WindowPainter::DrawImage(SDL_Texture* texture, const Rect& area, bool cover) {
    int w = 0, h = 0;
    if (!texture || SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w == 0 || h == 0) return;
    const float sx = static_cast<float>(area.w) / static_cast<float>(w);
    const float sy = static_cast<float>(area.h) / static_cast<float>(h);
    const float s = cover ? std::max(sx, sy) : std::min(sx, sy);
    const int dw = static_cast<int>(std::lround(static_cast<float>(w) * s));
    const int dh = static_cast<int>(std::lround(static_cast<float>(h) * s));
    const SDL_Rect target{area.x + (area.w - dw) / 2, area.y + (area.h - dh) / 2, dw, dh};
    SDL_RenderCopy(renderer_, texture, nullptr, &target);
}

void WindowPainter::ComposeLayer(const HostStatus& status, const WindowLayout& layout, bool dimmed, int width,
                                 int height) {
    // The key holds what the layer's pixels depend on. Anything new drawn into the layer must be
    // added here, or a stale layer stays on screen. Invalidate works without touching the key,
    // since a missing layer is composed even when the key matches.
    auto key = std::make_tuple(uploaded_, width, height, dimmed, PackageLine(status), status.finished);
    if (layer_ && key == layerKey_) return;
    int w = 0, h = 0;
    if (layer_) SDL_QueryTexture(layer_.get(), nullptr, nullptr, &w, &h);
    // The texture is reused when just the content changed; a new size needs a new one.
    if (!layer_ || w != width || h != height) {
        // In the renderer's own first format, so copying the layer each frame is a plain copy
        // and not a conversion of every pixel.
        SDL_RendererInfo info{};
        const Uint32 format = SDL_GetRendererInfo(renderer_, &info) == 0 && info.num_texture_formats > 0
                                  ? info.texture_formats[0]
                                  : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
        layer_.reset(SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width, height));
        if (!layer_) throw WindowUnavailable(SdlError("cannot create the screen layer"));
        SDL_SetTextureBlendMode(layer_.get(), SDL_BLENDMODE_NONE);
    }
    layerKey_ = std::move(key);
    // From here drawing goes into the layer. The target must be set back to null at the end, or
    // the rest of the frame would land in the layer and not in the window.
    SDL_SetRenderTarget(renderer_, layer_.get());
    SDL_SetRenderDrawColor(renderer_, Base.r, Base.g, Base.b, 255);
    SDL_RenderClear(renderer_);
    DrawImage(background_.get(), Rect{0, 0, width, height}, true);
    DrawImage(logo_.get(), layout.logo, false);
    DrawText(PackageLine(status), layout.smallFont, FooterColour, layout.packageLine, Align::Left);
    DrawText(status.finished ? FinishedHint : QuitHint, layout.smallFont, FooterColour, layout.hint, Align::Right);
    // The shade comes last so that it darkens background, logo and footer alike. It is baked into
    // the layer, so opening or closing a dialog composes it again.
    if (dimmed) FillRect(Rect{0, 0, width, height}, Shade);
    SDL_SetRenderTarget(renderer_, nullptr);
}

void WindowPainter::DrawProgress(const BootScreenModel& model, const HostStatus& status, const WindowLayout& layout) {
    const bool dimmed = model.dialogVisible;
    // NaN is turned into 0 first, because clamp would pass it through and lround has no meaningful
    // result for it. At p = 0.5 a bar 896 wide is filled for 448 pixels.
    const float p = std::clamp(std::isnan(model.progress) ? 0.0f : model.progress, 0.0f, 1.0f);
    FillRect(layout.bar, Dim(BarTrack, dimmed));
    Rect fill = layout.bar;
    fill.w = static_cast<int>(std::lround(static_cast<float>(layout.bar.w) * p));
    FillRect(fill, Dim(BarFill, dimmed));
    const SDL_Color edge = Dim(BarEdge, dimmed);
    SDL_SetRenderDrawColor(renderer_, edge.r, edge.g, edge.b, 255);
    const SDL_Rect outline = ToSdl(layout.bar);
    // The outline is drawn after the fill, which would otherwise cover its left part.
    SDL_RenderDrawRect(renderer_, &outline);
    DrawFitted(model.stageText, layout.textFont, layout.smallFont, Dim(StageColour, dimmed), layout.stageText,
               Align::Centre, false);
    DrawText(status.downloadLine, layout.smallFont, Dim(DownloadColour, dimmed), layout.downloadLine, Align::Centre);
}

void WindowPainter::DrawButton(const Rect& area, const std::string& label, bool primary, const WindowLayout& layout) {
    FillRect(area, primary ? Primary : Secondary);
    SDL_SetRenderDrawColor(renderer_, PanelEdge.r, PanelEdge.g, PanelEdge.b, 255);
    const SDL_Rect outline = ToSdl(area);
    SDL_RenderDrawRect(renderer_, &outline);
    const int padding = static_cast<int>(layout.scale * 8);
    const Rect inside{area.x + padding, area.y, area.w - 2 * padding, area.h};
    DrawFitted(label, layout.textFont, layout.smallFont, primary ? PrimaryLabel : SecondaryLabel, inside, Align::Centre,
               false);
}

void WindowPainter::DrawDialog(const BootScreenModel& model, const WindowLayout& layout) {
    FillRect(layout.dialog, Panel);
    SDL_SetRenderDrawColor(renderer_, PanelEdge.r, PanelEdge.g, PanelEdge.b, 255);
    const SDL_Rect outline = ToSdl(layout.dialog);
    SDL_RenderDrawRect(renderer_, &outline);
    DrawFitted(model.dialogTitle, layout.titleFont, layout.smallFont, TitleColour, layout.dialogTitle, Align::Left,
               false);
    // At small scales the thickness would truncate to 0, for example 0.25 * 2, so at least one
    // pixel is kept.
    FillRect(Rect{layout.dialogTitle.x, layout.dialogTitle.y + layout.dialogTitle.h + 6, layout.dialogTitle.w,
                  std::max(1, static_cast<int>(layout.scale * 2))},
             Separator);
    DrawFitted(model.dialogContent, layout.contentFont, layout.smallFont, ContentColour, layout.dialogContent,
               Align::Left, true);
    DrawButton(layout.confirmButton, model.confirmLabel, true, layout);
    if (model.cancelVisible) DrawButton(layout.cancelButton, model.cancelLabel, false, layout);
}

void WindowPainter::DrawLogin(const BootScreenModel& model, const WindowLayout& layout) {
    Rect line = layout.loginText;
    for (size_t i = 0; i < model.loginLines.size(); ++i) {
        const int pixels = i == 0 ? layout.titleFont : layout.textFont;
        line.h = TTF_FontLineSkip(Font(pixels)) + static_cast<int>(layout.scale * 10);
        // Lines are placed whole or not at all: the first one that would pass the area's bottom
        // ends the list. An empty line draws nothing but still moves the position down, leaving a
        // gap.
        if (line.y + line.h > layout.loginText.y + layout.loginText.h) break;
        DrawText(model.loginLines[i], pixels, LoginColour, line, Align::Centre);
        line.y += line.h;
    }
}

void WindowPainter::DropUnusedTexts() {
    // Entries not touched in this frame are erased, so a changing text such as the download line
    // does not pile up textures.
    std::erase_if(texts_, [&](const auto& entry) { return entry.second.usedInFrame != frame_; });
}

void WindowPainter::Paint(const BootScreenModel& model, const HostStatus& status, const PackageImages& images,
                          int width, int height) {
    // The counter must advance before any text is drawn, since RenderText stamps entries with it
    // and DropUnusedTexts compares against it at the end.
    ++frame_;
    UploadImages(images);
    // A dialog counts only while the boot screen is visible; on the login screen the layer stays
    // unshaded and no dialog is drawn.
    const bool dialog = model.bootScreenVisible && model.dialogVisible;
    const auto layout = WindowLayout::Compute(width, height, model.cancelVisible);
    // Runs before anything is drawn to the window, as it switches the render target. Its opaque
    // copy then covers the whole previous frame, so no separate clear is needed.
    ComposeLayer(status, layout, dialog, width, height);
    SDL_RenderCopy(renderer_, layer_.get(), nullptr, nullptr);
    if (model.bootScreenVisible) DrawProgress(model, status, layout);
    else DrawLogin(model, layout);
    if (dialog) DrawDialog(model, layout);
    DropUnusedTexts();
}

}  // namespace GameBoot
