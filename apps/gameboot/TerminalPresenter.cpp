/*
 * Connects the terminal to the host's frame loop: Poll drains the keys into commands, and Present
 * renders the model through TerminalScreen and writes the result if it differs from the last
 * frame. The constructor installs the SIGWINCH handler and hides the cursor, and the destructor
 * undoes both. The handler and Present share only the `resized` flag.
 */
#include "apps/gameboot/TerminalPresenter.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>

#include "apps/gameboot/TerminalScreen.h"

namespace GameBoot {
namespace {

constexpr const char* HideCursor = "\x1b[?25l";
constexpr const char* ShowCursor = "\x1b[?25h";

// Set by SIGWINCH, taken by the next Present.
volatile sig_atomic_t resized = 0;

extern "C" void OnWindowChange(int) { resized = 1; }

}  // namespace

TerminalPresenter::TerminalPresenter()
    : TerminalPresenter(std::cout, [] { return ReadSize(STDOUT_FILENO); }) {
    // Runs after the delegated constructor has finished, so if this throws, the destructor still
    // restores the cursor and the signal handler.
    keyboard_ = std::make_unique<Keyboard>(STDIN_FILENO);
}

TerminalPresenter::TerminalPresenter(std::ostream& out, std::function<TerminalSize()> size)
    : out_(out), size_(std::move(size)) {
    struct sigaction action {};
    action.sa_handler = OnWindowChange;
    sigemptyset(&action.sa_mask);
    // Lets interrupted system calls such as a terminal write resume where the system supports it,
    // instead of failing with EINTR on a resize.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &action, &previousWinch_);
    out_ << HideCursor << std::flush;
}

TerminalPresenter::~TerminalPresenter() {
    ::sigaction(SIGWINCH, &previousWinch_, nullptr);
    out_ << ShowCursor << "\r\n" << std::flush;
}

TerminalSize TerminalPresenter::ReadSize(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
    return {size.ws_col, size.ws_row};
}

std::vector<Command> TerminalPresenter::Poll() {
    std::vector<Command> commands;
    if (!keyboard_) return commands;
    while (auto key = keyboard_->Poll()) {
        switch (*key) {
            case Key::Enter: commands.push_back(Command::Confirm); break;
            case Key::Escape: commands.push_back(Command::Cancel); break;
            case Key::Quit: commands.push_back(Command::Quit); break;
        }
    }
    return commands;
}

void TerminalPresenter::Present(const BootScreenModel& model, const HostStatus& status) {
    const TerminalSize size = size_();
    // The flag catches a resize that went back to the old size between two frames, which the
    // comparison alone would miss. `drawnSize_` starts at 0 x 0, so the first real size clears the
    // screen.
    const bool clear = resized || size != drawnSize_;
    resized = 0;
    const auto lines = TerminalScreen(size.columns, size.rows).Render(model, status);
    std::string frame;
    for (size_t i = 0; i < lines.size(); ++i) {
        // No line feed after the last line: on the bottom row it would scroll the screen.
        frame += lines[i];
        if (i + 1 < lines.size()) frame += "\r\n";
    }
    if (!clear && frame == drawn_) return;
    out_ << (clear ? ClearScreen : "") << CursorHome << frame << std::flush;
    drawn_ = std::move(frame);
    drawnSize_ = size;
}

}  // namespace GameBoot
