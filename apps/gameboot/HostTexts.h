#pragma once
// The host's own texts, shared by the presenters and the frame loop: the line naming the package
// in use, and the log lines of a player who leaves. The boot's texts come from the widgets.

#include <string>

#include "apps/gameboot/BootScreenModel.h"

namespace GameBoot {

// Logged when the player presses q (terminal or window).
inline constexpr const char* QuitKeyLogLine = "[gameboot] 玩家按 q 退出。";
// Logged when the player closes the window.
inline constexpr const char* WindowClosedLogLine = "[gameboot] 玩家关闭了窗口，退出。";

// "资源版本 v2 · CDN http://host/root", "资源版本 v1 · 离线", or "" while neither is known.
std::string PackageLine(const HostStatus& status);

}  // namespace GameBoot
