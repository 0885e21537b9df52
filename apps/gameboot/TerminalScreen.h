#pragma once
// The terminal boot screen: draws what the boot screen's widgets hold into a fixed-size block of
// text lines. Pure: it reads a BootScreenModel and returns lines, so tests compare whole screens.

#include <string>
#include <vector>

namespace GameBoot {

// What the presenter read from the widgets this frame.
struct BootScreenModel {
    bool bootScreenVisible = true;  // uiRoot active
    float progress = 0;             // progressFill's fill amount
    std::string stageText;          // progressText
    bool dialogVisible = false;     // dialogRoot's own active flag
    std::string dialogTitle;
    std::string dialogContent;
    std::string confirmLabel;
    std::string cancelLabel;
    bool cancelVisible = false;
    std::vector<std::string> loginLines;  // the login scene's texts, once the boot screen is gone
    std::string notice;                   // a last message from the host (an opened address)
};

class TerminalScreen final {
public:
    // width and height in columns and lines; at least 40 x 6 (content past the last line is cut).
    TerminalScreen(int width, int height);

    std::vector<std::string> Render(const BootScreenModel& model) const;
    // The lines joined, each ending in a line feed.
    static std::string Join(const std::vector<std::string>& lines);

    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_;
    int height_;
};

}  // namespace GameBoot
