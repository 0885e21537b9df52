#include "apps/gameboot/Keyboard.h"

#include <poll.h>
#include <unistd.h>

namespace GameBoot {

Keyboard::Keyboard(int fd) : raw_(fd) {}

std::optional<Key> Keyboard::Poll() {
    if (!raw_.Active()) return std::nullopt;
    const int fd = raw_.Fd();
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, 0) > 0) {
        char c = 0;
        if (::read(fd, &c, 1) != 1) return std::nullopt;
        if (c == '\n' || c == '\r') return Key::Enter;
        if (c == 0x1B) {
            // An arrow key also starts with escape; drop the rest of such a sequence.
            char rest[8];
            pollfd more{fd, POLLIN, 0};
            if (::poll(&more, 1, 10) > 0 && ::read(fd, rest, sizeof rest) > 0) continue;
            return Key::Escape;
        }
        if (c == 'q' || c == 'Q') return Key::Quit;
    }
    return std::nullopt;
}

}  // namespace GameBoot
