#pragma once
// The engine's log: one line per event at information, warning or error level, written to every
// installed sink. Safe to call from any thread (the SDK's listener threads log too).
//
//   Engine::Log::Info("[GameEntry] ...");
//   auto capture = std::make_shared<Engine::CaptureSink>();
//   Engine::Log::SetSinks({capture});        // tests: capture instead of the console
//
// Messages are the designed texts exactly; sinks add nothing but their own framing.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

// "info", "warning" or "error".
std::string_view LevelWord(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    // Called under the log's lock: one call at a time, in the order of the events.
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

class Log final {
public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    // Replaces every sink. The default is one ConsoleSink.
    static void SetSinks(std::vector<std::shared_ptr<LogSink>> sinks);
    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
};

// Writes "level message" to standard error.
class ConsoleSink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view message) override;
};

// Appends one event per line: the level word, one space, the message with line breaks written as
// "\n" (and backslashes as "\\", so a line can be read back unambiguously). Flushed per event, so
// a crash loses nothing that was logged.
class FileSink final : public LogSink {
public:
    // Throws Engine::ArgumentError naming the path when the file cannot be opened.
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    void Write(LogLevel level, std::string_view message) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Keeps every event in memory; for tests.
class CaptureSink final : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string message;
    };
    void Write(LogLevel level, std::string_view message) override;

    std::vector<Entry> Entries() const;
    std::vector<std::string> Messages() const;
    // Messages of one level only.
    std::vector<std::string> Messages(LogLevel level) const;
    bool Contains(std::string_view text) const;       // some message contains text
    bool Has(LogLevel level, std::string_view exact) const;  // a message equal to exact at level
    size_t Count(std::string_view text) const;        // messages containing text
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// Escapes a message for one-line output: "\n" for line feeds, "\r" for carriage returns, "\\".
std::string EscapeLine(std::string_view message);

}  // namespace Engine
