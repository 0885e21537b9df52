#pragma once
// The terminal boot screen: lays out what the boot screen's widgets hold and the host's status in
// exactly `height` lines of exactly `width` columns, the whole terminal. Pure: it reads values and
// returns lines, so tests compare whole screens.
//
// Two layouts. The framed one (a box with the progress bar, the stage text, the host's download
// line and the dialog, then the quit hint and the log tail) when the terminal is at least
// MinFramedWidth wide and the box fits; otherwise a compact one without frames that drops the
// least needed lines first (the package line, further stage lines, the dialog's content) and
// always keeps the bar, the dialog's title and buttons and the quit hint while there is room.
// Text is cut by display width at character boundaries, never inside a UTF-8 sequence.

#include <string>
#include <vector>

#include "apps/gameboot/BootScreenModel.h"

namespace GameBoot {

class TerminalScreen final {
public:
    static constexpr int MinFramedWidth = 40;
    // Log lines shown under the framed layout when there is room.
    static constexpr int TailRows = 6;

    // Any size of at least one column and one line (smaller values count as 1).
    TerminalScreen(int width, int height);

    std::vector<std::string> Render(const BootScreenModel& model, const HostStatus& status = {}) const;
    // The lines joined, each ending in a line feed (for tests and logs; the presenter positions
    // the lines itself).
    static std::string Join(const std::vector<std::string>& lines);

    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    std::vector<std::string> RenderFramed(const BootScreenModel& model, const HostStatus& status) const;
    std::vector<std::string> RenderCompact(const BootScreenModel& model, const HostStatus& status) const;
    void AppendTail(std::vector<std::string>& lines, const HostStatus& status) const;

    int width_;
    int height_;
};

}  // namespace GameBoot
