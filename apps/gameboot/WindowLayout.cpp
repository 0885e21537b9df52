/*
 * Turns a window size into the rectangles and font sizes of the boot screen, with no state and no
 * drawing. The design lengths are scaled by one factor and placed around the window's centre. The
 * dialog's title, content and buttons are then derived from the dialog's rectangle, so they move
 * with it.
 */
#include "apps/gameboot/WindowLayout.h"

#include <algorithm>
#include <cmath>

namespace GameBoot {
namespace {

// Design lengths in pixels of the 1280 x 720 layout.
constexpr int LogoWidth = 480, LogoHeight = 160, LogoTop = 40;
constexpr int BarWidth = 896, BarHeight = 22, BarTop = 555;
constexpr int LineHeight = 34, SmallLineHeight = 28, Margin = 16;
constexpr int DialogWidth = 640, DialogHeight = 320, DialogTop = 215, DialogPadding = 28;
constexpr int ButtonWidth = 200, ButtonHeight = 56, ButtonGap = 32;

}  // namespace

WindowLayout WindowLayout::Compute(int width, int height, bool cancelVisible) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    WindowLayout l;
    // The smaller ratio keeps the whole design inside the window. A 1280 x 1024 window gives
    // min(1, 1.42) = 1, and the spare height becomes a top margin of (1024 - 720) / 2 = 152.
    l.scale = std::min(static_cast<float>(width) / DesignWidth, static_cast<float>(height) / DesignHeight);
    const auto s = [&](int design) { return static_cast<int>(std::lround(static_cast<float>(design) * l.scale)); };
    // The design area, centred in the window.
    const int left = (width - s(DesignWidth)) / 2;
    const int top = (height - s(DesignHeight)) / 2;
    const int centre = width / 2;
    auto centred = [&](int w, int y, int h) { return Rect{centre - s(w) / 2, top + s(y), s(w), s(h)}; };

    l.logo = centred(LogoWidth, LogoTop, LogoHeight);
    l.bar = centred(BarWidth, BarTop, BarHeight);
    l.stageText = centred(BarWidth, BarTop + BarHeight + 14, LineHeight);
    l.downloadLine = centred(BarWidth, BarTop + BarHeight + 14 + LineHeight, SmallLineHeight);
    // In design pixels this runs from 40 + 160 + 48 = 248 for 392 pixels, ending at 640, above the
    // footer at 676.
    l.loginText = centred(BarWidth, LogoTop + LogoHeight + 48, DesignHeight - (LogoTop + LogoHeight + 48) - 80);
    l.packageLine = Rect{left + s(Margin), top + s(DesignHeight - Margin - SmallLineHeight), s(DesignWidth / 2), s(SmallLineHeight)};
    l.hint = Rect{left + s(DesignWidth / 2), l.packageLine.y, s(DesignWidth / 2 - Margin), s(SmallLineHeight)};

    // A little above the middle, so the progress bar stays visible below it.
    l.dialog = centred(DialogWidth, DialogTop, DialogHeight);
    l.dialogTitle = Rect{l.dialog.x + s(DialogPadding), l.dialog.y + s(22), l.dialog.w - 2 * s(DialogPadding), s(40)};
    const int buttonsTop = l.dialog.y + l.dialog.h - s(DialogPadding) - s(ButtonHeight);
    // The content takes what is left between title and buttons: at scale 1 from 295 to 451 - 12 =
    // 439, so 144 high.
    l.dialogContent = Rect{l.dialogTitle.x, l.dialog.y + s(80), l.dialogTitle.w, buttonsTop - s(12) - (l.dialog.y + s(80))};
    if (cancelVisible) {
        l.cancelButton = Rect{centre - s(ButtonGap) / 2 - s(ButtonWidth), buttonsTop, s(ButtonWidth), s(ButtonHeight)};
        l.confirmButton = Rect{centre + s(ButtonGap) / 2, buttonsTop, s(ButtonWidth), s(ButtonHeight)};
    } else {
        l.confirmButton = Rect{centre - s(ButtonWidth) / 2, buttonsTop, s(ButtonWidth), s(ButtonHeight)};
    }

    // The floor of 6 keeps a tiny window from asking for a font of size 0.
    l.titleFont = std::max(s(28), 6);
    l.textFont = std::max(s(24), 6);
    l.contentFont = std::max(s(22), 6);
    l.smallFont = std::max(s(16), 6);
    return l;
}

}  // namespace GameBoot
