#pragma once
// Reads keys from the terminal without waiting: the terminal is put in non-canonical, no-echo
// mode for the life of the object and restored afterwards (also when the program ends by an
// exception). Only for an interactive terminal.

#include <optional>

namespace GameBoot {

enum class Key { Enter, Escape, Quit };

class Keyboard final {
public:
    Keyboard();
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // The next key pressed since the last call, or nothing.
    std::optional<Key> Poll();

private:
    bool active_ = false;
    struct Saved;
    Saved* saved_ = nullptr;
};

}  // namespace GameBoot
