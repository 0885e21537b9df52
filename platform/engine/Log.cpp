/*
 * Fans log events out to a shared list of sinks and implements the console, file and in-memory
 * sinks. An event goes through Log::Write, which holds one process-wide mutex while it calls the
 * sinks in list order, so sinks see events one at a time. Changing the list takes the same mutex
 * and therefore waits for an event in progress. The capture sink has a second mutex of its own,
 * because tests read its entries while other threads may be logging.
 */
#include "platform/engine/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>

#include "platform/engine/Errors.h"

namespace Engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks{std::make_shared<ConsoleSink>()};
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: threads may log during exit
    return *state;
}

}  // namespace

std::string_view LevelWord(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only for a value outside the enumerators, which then reads as "info".
    return "info";
}

std::string EscapeLine(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (char c : message) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            // Doubling the backslash keeps the output reversible: a line feed becomes the two
            // characters \n, while a backslash followed by the letter n becomes the three
            // characters \\n.
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return out;
}

void Log::Write(LogLevel level, std::string_view message) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // The mutex is held here and is not recursive, so a sink must not log or change the sink list
    // from its own Write.
    for (auto& sink : state.sinks) sink->Write(level, message);
}

void Log::SetSinks(std::vector<std::shared_ptr<LogSink>> sinks) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.sinks = std::move(sinks);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Compares pointers and removes all matches, so a sink added twice is gone after one call; an
    // unknown sink changes nothing.
    std::erase(state.sinks, sink);
}

void ConsoleSink::Write(LogLevel level, std::string_view message) {
    std::string line(LevelWord(level));
    line += ' ';
    line += message;
    line += '\n';
    // The line is built first and written in one call, so other writers to stderr do not split it.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

struct FileSink::Impl {
    std::shared_ptr<spdlog::logger> logger;
};

FileSink::FileSink(const std::string& path) : impl_(std::make_unique<Impl>()) {
    try {
        // The false argument means do not truncate: an existing log is continued.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
        impl_->logger = std::make_shared<spdlog::logger>("file:" + path, sink);
        // The bare pattern drops spdlog's own timestamp and level, leaving just the line that
        // Write builds.
        impl_->logger->set_pattern("%v");
        impl_->logger->flush_on(spdlog::level::trace);
    } catch (const std::exception& e) {
        throw ArgumentError("Cannot open the log file " + path + ": " + e.what(), "path");
    }
}

// Defined here because unique_ptr needs the complete Impl to delete it.
FileSink::~FileSink() = default;

void FileSink::Write(LogLevel level, std::string_view message) {
    std::string line(LevelWord(level));
    line += ' ';
    line += EscapeLine(message);
    // Logged at info whatever the event's level, since the level word is already part of the line.
    impl_->logger->info(line);
}

void CaptureSink::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(message)});
}

std::vector<CaptureSink::Entry> CaptureSink::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> CaptureSink::Messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e.message);
    return out;
}

std::vector<std::string> CaptureSink::Messages(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.level == level) out.push_back(e.message);
    return out;
}

// Takes no lock itself: Count locks the same non-recursive mutex.
bool CaptureSink::Contains(std::string_view text) const { return Count(text) > 0; }

bool CaptureSink::Has(LogLevel level, std::string_view exact) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.level == level && e.message == exact; });
}

// Counts messages, not occurrences: a message that holds the text twice adds one.
size_t CaptureSink::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.message.find(text) != std::string::npos;
    }));
}

void CaptureSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace Engine
