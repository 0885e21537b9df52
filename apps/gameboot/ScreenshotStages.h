#pragma once
// ScreenshotStages: decides at which frames the window writes a screenshot: when the boot screen
// reaches a stage worth showing. Stages, each named in the file name:
//   "update-prompt"   the download question ("资源更新") appears
//   "dialog"          any other dialog appears (a retry, a version notice)
//   "download-first"  the download's first progress on the screen
//   "download-last"   its last: the bar full, or else the last download frame shown before the
//                     boot moved on (a fast download can end within one frame, and the boot
//                     replaces the full bar's text in that same frame)
//   "login"           the login screen, once its texts are there
// A stage is taken each time it is reached (a second download after a retry is taken again).
// Pure; main thread.

#include <string>
#include <vector>

#include "apps/gameboot/BootScreenModel.h"

namespace GameBoot {

class ScreenshotStages final {
public:
    struct Shot {
        std::string stage;
        std::string fileName;        // "03-download-last.png", numbered in order
        bool previousFrame = false;  // a picture of the frame shown before this one
    };

    // The shots this frame calls for, in order (usually none).
    std::vector<Shot> Next(const BootScreenModel& model);

private:
    void Take(std::vector<Shot>& shots, const std::string& stage, bool previousFrame);

    std::string dialog_;  // title and content of the dialog on screen, "" when none
    bool downloading_ = false;
    bool downloadLastTaken_ = false;
    bool login_ = false;
    int taken_ = 0;
};

}  // namespace GameBoot
