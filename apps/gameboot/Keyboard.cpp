#include "apps/gameboot/Keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace GameBoot {

struct Keyboard::Saved {
    termios settings;
};

Keyboard::Keyboard() {
    if (!::isatty(STDIN_FILENO)) return;
    saved_ = new Saved();
    if (::tcgetattr(STDIN_FILENO, &saved_->settings) != 0) return;
    termios raw = saved_->settings;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

Keyboard::~Keyboard() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_->settings);
    delete saved_;
}

std::optional<Key> Keyboard::Poll() {
    if (!active_) return std::nullopt;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    while (::poll(&fd, 1, 0) > 0) {
        char c = 0;
        if (::read(STDIN_FILENO, &c, 1) != 1) return std::nullopt;
        if (c == '\n' || c == '\r') return Key::Enter;
        if (c == 0x1B) {
            // An arrow key also starts with escape; drop the rest of such a sequence.
            char rest[8];
            pollfd more{STDIN_FILENO, POLLIN, 0};
            if (::poll(&more, 1, 10) > 0 && ::read(STDIN_FILENO, rest, sizeof rest) > 0) continue;
            return Key::Escape;
        }
        if (c == 'q' || c == 'Q') return Key::Quit;
    }
    return std::nullopt;
}

}  // namespace GameBoot
