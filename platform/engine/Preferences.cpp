#include "platform/engine/Preferences.h"

#include <simdjson.h>

#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/detail/PreferencesFile.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;
using detail::PreferencesFile;

struct State {
    std::mutex mutex;
    bool loaded = false;
    std::string path;  // the file the values came from; Save writes there
    PreferencesFile::Values values;
};

State& PreferencesState() {
    static State* state = new State();  // never destroyed: usable from exit handlers
    return *state;
}

std::string CurrentFilePath() {
    const std::string& folder = Application::PersistentDataPath();
    if (folder.empty()) return {};
    return (fs::path(folder) / PreferencesFile::FileName).string();
}

// Temporary files left by a save that was cut short (the process was killed mid-write).
void RemoveStaleTemporaries(const std::string& path) {
    std::error_code ec;
    const fs::path file(path);
    const std::string prefix = file.filename().string() + Files::TempMarker;
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind(prefix, 0) == 0) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

// Reads the file into `values`; returns the warning to log, if any.
std::optional<std::string> Load(const std::string& path, PreferencesFile::Values& values) {
    values.clear();
    if (path.empty()) return "[Preferences] The data folder is not set; starting with empty preferences.";
    RemoveStaleTemporaries(path);
    std::optional<std::string> bytes;
    try {
        bytes = Files::ReadIfExists(path, PreferencesFile::MaxFileBytes);
    } catch (const FileError& e) {
        return "[Preferences] Cannot read " + path + " (" + e.Reason() + "); starting with empty preferences.";
    }
    if (!bytes) return std::nullopt;  // first start: nothing stored yet
    std::string error;
    if (!PreferencesFile::Parse(*bytes, values, error))
        return "[Preferences] The file " + path + " is corrupt (" + error + "); starting with empty preferences.";
    return std::nullopt;
}

// Takes the lock and loads on first use. The warning is logged after the lock is released, so a
// log sink may read preferences.
class Locked {
public:
    Locked() : lock_(PreferencesState().mutex) {
        auto& s = PreferencesState();
        if (s.loaded) return;
        s.path = CurrentFilePath();
        warning_ = Load(s.path, s.values);
        s.loaded = true;
    }
    ~Locked() {
        lock_.unlock();
        if (warning_) Log::Warning(*warning_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    State& operator*() const { return PreferencesState(); }
    State* operator->() const { return &PreferencesState(); }

private:
    std::unique_lock<std::mutex> lock_;
    std::optional<std::string> warning_;
};

void CheckText(const std::string& text, const char* name) {
    if (!simdjson::validate_utf8(text.data(), text.size()))
        throw ArgumentError("The preference " + std::string(name) + " is not valid UTF-8.", name);
}

}  // namespace

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
    Locked state;
    auto found = state->values.find(key);
    return found == state->values.end() ? defaultValue : found->second;
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    if (key.empty()) throw ArgumentError("The preference key is empty.", "key");
    CheckText(key, "key");
    CheckText(value, "value");
    Locked state;
    state->values.insert_or_assign(key, value);
}

bool Preferences::HasKey(const std::string& key) {
    Locked state;
    return state->values.count(key) != 0;
}

void Preferences::DeleteKey(const std::string& key) {
    Locked state;
    state->values.erase(key);
}

void Preferences::DeleteAll() {
    Locked state;
    state->values.clear();
}

void Preferences::Save() {
    Locked state;
    if (state->path.empty())
        throw InvalidOperationError("Cannot save the preferences: the data folder is not set.");
    // Flushed, and readable by this user only (the values may be private to the player). Any
    // failure leaves the old file as it was.
    try {
        Files::WriteAtomic(state->path, PreferencesFile::Serialize(state->values), FileDurability::Flushed, 0600);
    } catch (const FileError& e) {
        throw InvalidOperationError("Cannot save the preferences to " + state->path + ": " + e.Reason());
    }
}

std::string Preferences::FilePath() {
    auto& s = PreferencesState();
    {
        std::lock_guard lock(s.mutex);
        if (s.loaded) return s.path;
    }
    return CurrentFilePath();
}

void Preferences::Reset() {
    auto& s = PreferencesState();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    s.path.clear();
    s.values.clear();
}

}  // namespace Engine
