#include "apps/gameboot/RawTerminal.h"

#include <unistd.h>

namespace GameBoot {
namespace {

// What the signal handler restores. Written only while no handler is installed (before the
// handlers go in, after they come out), so the handler never sees a half-written copy.
termios handlerModes{};
int handlerFd = -1;
volatile sig_atomic_t handlerArmed = 0;
bool instanceActive = false;

constexpr char ShowCursor[] = "\x1b[?25h";

extern "C" void RestoreAndReraise(int signalNumber) {
    if (handlerArmed) {
        ::tcsetattr(handlerFd, TCSANOW, &handlerModes);
        if (::isatty(STDOUT_FILENO)) {
            [[maybe_unused]] auto written = ::write(STDOUT_FILENO, ShowCursor, sizeof ShowCursor - 1);
        }
    }
    // The default action, delivered once this handler returns (the signal is blocked meanwhile).
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

}  // namespace

RawTerminal::RawTerminal(int fd) : fd_(fd) {
    if (instanceActive || !::isatty(fd) || ::tcgetattr(fd, &saved_) != 0) return;
    handlerModes = saved_;
    handlerFd = fd;
    handlerArmed = 1;
    struct sigaction action{};
    action.sa_handler = RestoreAndReraise;
    sigemptyset(&action.sa_mask);
    for (int s : RestoredSignals) sigaddset(&action.sa_mask, s);  // one restore at a time
    for (size_t i = 0; i < RestoredSignals.size(); ++i) ::sigaction(RestoredSignals[i], &action, &previous_[i]);

    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(fd, TCSANOW, &raw) == 0;
    if (!active_) {
        for (size_t i = 0; i < RestoredSignals.size(); ++i) ::sigaction(RestoredSignals[i], &previous_[i], nullptr);
        handlerArmed = 0;
        return;
    }
    instanceActive = true;
}

RawTerminal::~RawTerminal() {
    if (!active_) return;
    ::tcsetattr(fd_, TCSANOW, &saved_);
    for (size_t i = 0; i < RestoredSignals.size(); ++i) ::sigaction(RestoredSignals[i], &previous_[i], nullptr);
    handlerArmed = 0;
    instanceActive = false;
}

}  // namespace GameBoot
