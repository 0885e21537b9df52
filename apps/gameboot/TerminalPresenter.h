#pragma once
// TerminalPresenter: draws the boot screen in the terminal it runs in and reads Enter, Esc and q
// from it (the terminal is in raw mode meanwhile, restored on every way out, see RawTerminal).
//
// Each frame it lays the screen out for the terminal's current size (TIOCGWINSZ) and writes it
// only when it changed: the cursor goes home and every line is rewritten whole, so no fragment of
// an earlier frame stays. After a size change (SIGWINCH, or a size read that differs) the screen
// is cleared first ("\x1b[2J"), because the terminal has rewrapped what was there.
//
//   GameBoot::TerminalPresenter terminal;            // stdin, stdout, the real size
//   GameBoot::TerminalPresenter test(out, [] { return GameBoot::TerminalSize{60, 15}; });
//
// Main thread only. One per process (the SIGWINCH handler is process-wide).

#include <csignal>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "apps/gameboot/Keyboard.h"
#include "apps/gameboot/Presenter.h"

namespace GameBoot {

struct TerminalSize {
    int columns = 80;
    int rows = 24;
    bool operator==(const TerminalSize&) const = default;
};

class TerminalPresenter final : public Presenter {
public:
    static constexpr const char* ClearScreen = "\x1b[2J";
    static constexpr const char* CursorHome = "\x1b[H";

    // The real terminal: keys from standard input, the screen on standard output.
    TerminalPresenter();
    // The screen into `out` at the sizes `size` answers; no keyboard (tests).
    TerminalPresenter(std::ostream& out, std::function<TerminalSize()> size);
    // Shows the cursor again and leaves it on a fresh line below the screen.
    ~TerminalPresenter() override;

    std::vector<Command> Poll() override;
    void Present(const BootScreenModel& model, const HostStatus& status) override;

    // The size of the terminal on `fd`; 80 x 24 when it cannot be read.
    static TerminalSize ReadSize(int fd);

private:
    std::ostream& out_;
    std::function<TerminalSize()> size_;
    std::unique_ptr<Keyboard> keyboard_;
    TerminalSize drawnSize_{0, 0};
    std::string drawn_;
    struct sigaction previousWinch_ {};
};

}  // namespace GameBoot
