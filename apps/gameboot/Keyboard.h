#pragma once
// Reads keys from the terminal without waiting. The terminal is in raw mode for the life of the
// object (RawTerminal restores it on every way out, signals included). Only for an interactive
// terminal: elsewhere Poll always answers nothing.

#include <optional>

#include "apps/gameboot/RawTerminal.h"

namespace GameBoot {

enum class Key { Enter, Escape, Quit };

class Keyboard final {
public:
    explicit Keyboard(int fd);

    bool Active() const { return raw_.Active(); }
    // The next key pressed since the last call, or nothing. Other keys and the rest of an escape
    // sequence (an arrow key) are dropped.
    std::optional<Key> Poll();

private:
    RawTerminal raw_;
};

}  // namespace GameBoot
