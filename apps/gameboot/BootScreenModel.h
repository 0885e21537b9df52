#pragma once
// What a boot screen presenter shows in one frame: the widget state of the first scene
// (BootScreenModel, read back by FirstScene::ReadModel) and the host's own status
// (HostStatus: the package in use, the download rate, the log tail, the host's notice).
//
// Both are plain values, so presenters render them purely and tests compare whole screens.

#include <string>
#include <vector>

namespace GameBoot {

// The boot screen's widgets as the boot component left them.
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
    bool operator==(const BootScreenModel&) const = default;
};

// What the host itself adds to the screen; every field may be empty.
struct HostStatus {
    std::string packageVersion;  // the resource package version in use ("" before one is known)
    std::string cdnRoot;         // the CDN root the boot uses ("" without one)
    std::string downloadLine;    // download speed and time left, while a download runs
    std::string notice;          // a last message from the host (an opened address)
    std::vector<std::string> logTail;  // the last log lines, oldest first (terminal only)
    bool finished = false;       // the boot component retired: any key but Esc leaves
    bool operator==(const HostStatus&) const = default;
};

}  // namespace GameBoot
