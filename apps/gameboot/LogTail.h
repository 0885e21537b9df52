#pragma once
// LogTail: a log sink that keeps the last few lines ("level message", line breaks written as
// "\n") for a presenter that owns the terminal and so cannot let the log print there.
// Written from any thread (the SDK logs from its own), read on the main thread.

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

namespace GameBoot {

class LogTail final : public Engine::LogSink {
public:
    explicit LogTail(size_t keep) : keep_(keep) {}
    void Write(Engine::LogLevel level, std::string_view message) override;
    // Oldest first.
    std::vector<std::string> Lines() const;

private:
    const size_t keep_;
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
};

}  // namespace GameBoot
