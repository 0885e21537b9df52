#pragma once
// Which presenter the host uses: `--presenter window|terminal|headless`, or by default a window
// when a display is there (DISPLAY or WAYLAND_DISPLAY set and SDL's video starts), the terminal
// when standard input and output are a terminal, headless otherwise.

#include <functional>
#include <optional>
#include <string_view>

namespace GameBoot {

enum class PresenterKind { Window, Terminal, Headless };

// "window", "terminal" or "headless"; nothing for any other word.
std::optional<PresenterKind> ParsePresenterKind(std::string_view word);
const char* PresenterKindName(PresenterKind kind);

struct PresenterEnvironment {
    bool displaySet = false;       // DISPLAY or WAYLAND_DISPLAY is set and not empty
    bool terminal = false;         // standard input and output are terminals
    std::function<bool()> videoStarts;  // asked only when a display is set
    // This process's environment; videoStarts tries SDL's video subsystem once.
    static PresenterEnvironment Current();
};

PresenterKind ChooseDefaultPresenter(const PresenterEnvironment& environment);

}  // namespace GameBoot
