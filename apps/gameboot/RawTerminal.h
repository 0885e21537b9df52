#pragma once
// RawTerminal: puts an interactive terminal in non-canonical, no-echo mode for the life of the
// object, and gives the player's terminal back in the mode it had on every way out:
//   - the destructor (a normal return, an exception unwinding through the host);
//   - SIGINT, SIGTERM, SIGHUP and SIGQUIT: a handler restores the saved modes with tcsetattr,
//     shows the cursor again, then re-raises the signal with its default action, so the process
//     still ends by that signal (the shell sees "killed by SIGINT", not a normal exit).
//
//   GameBoot::RawTerminal raw(STDIN_FILENO);
//   if (raw.Active()) ...read keys without waiting...
//
// The handler uses only async-signal-safe calls (tcsetattr, write, signal, raise) on a copy of
// the modes saved before it was installed. One RawTerminal at a time per process; a second one
// stays inactive. Main thread only.
//
// Ctrl-C during a download ends the process at once; the package cache stays consistent because a
// file enters it only by a rename after its hash matched, and a partial file is resumed later.

#include <termios.h>

#include <array>
#include <csignal>

namespace GameBoot {

class RawTerminal final {
public:
    // The signals after which the modes are restored.
    static constexpr std::array<int, 4> RestoredSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

    // Does nothing when `fd` is not a terminal (Active() is then false).
    explicit RawTerminal(int fd);
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    bool Active() const { return active_; }
    int Fd() const { return fd_; }

private:
    int fd_;
    bool active_ = false;
    termios saved_{};
    std::array<struct sigaction, RestoredSignals.size()> previous_{};
};

}  // namespace GameBoot
