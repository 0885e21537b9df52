#include "platform/engine/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <simdjson.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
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

State& S() {
    static State* state = new State();  // never destroyed: usable from exit handlers
    return *state;
}

std::string CurrentFilePath() {
    const std::string& folder = Application::PersistentDataPath();
    if (folder.empty()) return {};
    return (fs::path(folder) / PreferencesFile::FileName).string();
}

std::string Describe(int error) { return std::strerror(error); }

// Temporary files left by a save that was cut short (the process was killed mid-write).
void RemoveStaleTemporaries(const std::string& path) {
    std::error_code ec;
    const fs::path file(path);
    const std::string prefix = file.filename().string() + PreferencesFile::TempMarker;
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
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return std::nullopt;  // first start: nothing stored yet
        return "[Preferences] Cannot read " + path + " (" + Describe(error) + "); starting with empty preferences.";
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int error = errno;
            ::close(fd);
            return "[Preferences] Cannot read " + path + " (" + Describe(error) + "); starting with empty preferences.";
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    std::string error;
    if (!PreferencesFile::Parse(bytes, values, error))
        return "[Preferences] The file " + path + " is corrupt (" + error + "); starting with empty preferences.";
    return std::nullopt;
}

// Takes the lock and loads on first use. The warning is logged after the lock is released, so a
// log sink may read preferences.
class Locked {
public:
    Locked() : lock_(S().mutex) {
        auto& s = S();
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
    State& operator*() const { return S(); }
    State* operator->() const { return &S(); }

private:
    std::unique_lock<std::mutex> lock_;
    std::optional<std::string> warning_;
};

[[noreturn]] void SaveFailed(const std::string& path, const std::string& reason) {
    throw InvalidOperationError("Cannot save the preferences to " + path + ": " + reason);
}

void WriteAll(int fd, const std::string& text, const std::string& path, const std::string& temp) {
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            SaveFailed(path, Describe(error));
        }
        written += static_cast<size_t>(n);
    }
}

// Write the temporary file, fsync it, rename it over the file, fsync the folder so the rename
// itself is durable. Any failure removes the temporary file and leaves the old file alone.
void WriteAtomically(const std::string& path, const std::string& text) {
    const fs::path file(path);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);  // the data folder may have been removed since
    std::string temp = path + PreferencesFile::TempMarker + "XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        SaveFailed(path, Describe(error));
    }
    temp.assign(name.data());
    WriteAll(fd, text, path, temp);
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        SaveFailed(path, Describe(error));
    }
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        SaveFailed(path, Describe(error));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        SaveFailed(path, Describe(error));
    }
    std::string folder = file.parent_path().empty() ? "." : file.parent_path().string();
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);  // best effort: the content is already safe in one of the two names
        ::close(dir);
    }
}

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
    WriteAtomically(state->path, PreferencesFile::Serialize(state->values));
}

std::string Preferences::FilePath() {
    auto& s = S();
    {
        std::lock_guard lock(s.mutex);
        if (s.loaded) return s.path;
    }
    return CurrentFilePath();
}

void Preferences::Reset() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    s.path.clear();
    s.values.clear();
}

}  // namespace Engine
