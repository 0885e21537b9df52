/*
 * Picks one presenter kind from a snapshot of the process's surroundings. Current collects the
 * facts and ChooseDefaultPresenter only weighs them, so a hand-filled environment can drive the
 * choice without a display or terminal.
 */
#include "apps/gameboot/PresenterChoice.h"

#include "apps/gameboot/SdlHandles.h"

#include <unistd.h>

#include <cstdlib>

namespace GameBoot {
namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

std::optional<PresenterKind> ParsePresenterKind(std::string_view word) {
    if (word == "window") return PresenterKind::Window;
    if (word == "terminal") return PresenterKind::Terminal;
    if (word == "headless") return PresenterKind::Headless;
    return std::nullopt;
}

const char* PresenterKindName(PresenterKind kind) {
    switch (kind) {
        case PresenterKind::Window: return "window";
        case PresenterKind::Terminal: return "terminal";
        case PresenterKind::Headless: return "headless";
    }
    return "headless";
}

PresenterEnvironment PresenterEnvironment::Current() {
    PresenterEnvironment environment;
    environment.displaySet = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
    // Both ends must be a terminal: with output piped into another program this is false, even
    // though keys could still be read.
    environment.terminal = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
    environment.videoStarts = [] {
        try {
            SdlSession tried;  // started and stopped again: the window presenter starts its own
            return true;
        } catch (const WindowUnavailable&) {
            return false;
        }
    };
    return environment;
}

PresenterKind ChooseDefaultPresenter(const PresenterEnvironment& environment) {
    // The cheap flag is tested first, so SDL is not started without a display. A display whose
    // video fails falls through to the terminal, then to headless.
    if (environment.displaySet && environment.videoStarts && environment.videoStarts()) return PresenterKind::Window;
    if (environment.terminal) return PresenterKind::Terminal;
    return PresenterKind::Headless;
}

}  // namespace GameBoot
