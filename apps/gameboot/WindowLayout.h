#pragma once
// WindowLayout: where the window presenter draws each part of the boot screen, for a window of
// any size. Everything is laid out on a 1280 x 720 design and scaled by the smaller of the two
// ratios, centred; so a resized window keeps the same picture, larger or smaller. Pure: tests
// and the host's click handling use the same rectangles the painter draws.
//
//   auto layout = GameBoot::WindowLayout::Compute(width, height, model.cancelVisible);
//   if (layout.confirmButton.Contains(x, y)) ...

namespace GameBoot {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    bool Contains(int px, int py) const { return !Empty() && px >= x && px < x + w && py >= y && py < y + h; }
    int CentreX() const { return x + w / 2; }
    int CentreY() const { return y + h / 2; }
    bool operator==(const Rect&) const = default;
};

struct WindowLayout {
    static constexpr int DesignWidth = 1280;
    static constexpr int DesignHeight = 720;

    float scale = 1;
    Rect logo;          // the logo, its picture fitted inside keeping its shape
    Rect bar;           // the progress bar's track; the fill grows from its left edge
    Rect stageText;     // one line, centred under the bar
    Rect downloadLine;  // the host's line under the stage text
    Rect loginText;     // the login screen's lines, from the top of this area
    Rect packageLine;   // bottom left
    Rect hint;          // bottom right
    Rect dialog;        // the dialog's panel
    Rect dialogTitle;
    Rect dialogContent;
    Rect confirmButton;
    Rect cancelButton;  // empty when the dialog shows no cancel button
    int titleFont = 28;    // pixel sizes of the text
    int textFont = 24;
    int contentFont = 22;
    int smallFont = 16;

    static WindowLayout Compute(int width, int height, bool cancelVisible);
};

}  // namespace GameBoot
