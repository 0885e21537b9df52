/*
 * Keeps the newest `keep_` log lines behind a mutex and hands out copies of them.
 */
#include "apps/gameboot/LogTail.h"

namespace GameBoot {

void LogTail::Write(Engine::LogLevel level, std::string_view message) {
    std::string line = std::string(Engine::LevelWord(level)) + " " + Engine::EscapeLine(message);
    // The line is formatted before locking, so other threads wait only for the push and trim.
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    while (lines_.size() > keep_) lines_.pop_front();
}

std::vector<std::string> LogTail::Lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

}  // namespace GameBoot
