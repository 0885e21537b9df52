/*
 * Keeps the host's settings and handlers in one process-wide state object that the static methods
 * read and change; focus and pause bypass it and go straight to WorldAccess. The clipboard members
 * are guarded by a mutex and the folder-created flag is atomic. The other members are plain, so
 * they must not be set while another thread uses them.
 */
#include "platform/engine/Application.h"

#include <atomic>
#include <filesystem>
#include <mutex>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace Engine {
namespace {

// Defaults are absolute so that addresses built from them ("file://" + path) stay well formed.
std::string InWorkingFolder(const char* name) {
    // The error_code overload reports failure without throwing; the bare relative name is then the
    // fallback.
    std::error_code ec;
    auto here = std::filesystem::current_path(ec);
    return ec ? std::string(name) : (here / name).string();
}

// Reset repeats these defaults by hand, so a changed default must be changed there too.
struct AppState {
    bool quit = false;
    std::function<void(const std::string&)> openUrl;
    std::string version = "1.0.0";
    std::string streamingAssets = InWorkingFolder("StreamingAssets");
    std::string persistentData = InWorkingFolder("PersistentData");
    // Preferences reach the data folder from any thread: the first uses may race to create it.
    std::atomic<bool> persistentCreated{false};
    std::mutex clipboardMutex;  // the SDK's tools may copy from another thread
    std::string clipboard;
    std::function<void(const std::string&)> setClipboard;
    std::function<std::string()> getClipboard;
};

AppState& ApplicationState() {
    static AppState state;
    return state;
}

}  // namespace

void Application::Quit() { ApplicationState().quit = true; }
bool Application::IsQuitRequested() { return ApplicationState().quit; }

void Application::OpenURL(const std::string& url) {
    if (ApplicationState().openUrl)
        ApplicationState().openUrl(url);
    else
        Log::Info("OpenURL: " + url);
}

// An empty handler brings back the logging default.
void Application::SetOpenUrlHandler(std::function<void(const std::string&)> handler) { ApplicationState().openUrl = std::move(handler); }

// The reference points into the shared state, so a later SetVersion or Reset changes the text
// behind it; copy it to keep the old value.
const std::string& Application::Version() { return ApplicationState().version; }
void Application::SetVersion(std::string version) { ApplicationState().version = std::move(version); }

const std::string& Application::StreamingAssetsPath() { return ApplicationState().streamingAssets; }
void Application::SetStreamingAssetsPath(std::string path) { ApplicationState().streamingAssets = std::move(path); }

const std::string& Application::PersistentDataPath() {
    auto& s = ApplicationState();
    if (!s.persistentCreated) {
        // Two threads may both get here: creating a folder that already exists is not an error.
        // After a failure the flag stays false, so the next call tries again, yet the path is
        // returned either way.
        std::error_code ec;
        std::filesystem::create_directories(s.persistentData, ec);
        s.persistentCreated = !ec;
    }
    return s.persistentData;
}

void Application::SetPersistentDataPath(std::string path) {
    ApplicationState().persistentData = std::move(path);
    // The new folder is not created here but by the next PersistentDataPath call, which this flag
    // makes look again.
    ApplicationState().persistentCreated = false;
}

void Application::NotifyFocus(bool focused) { WorldAccess::BroadcastFocus(focused); }
void Application::NotifyPause(bool paused) { WorldAccess::BroadcastPause(paused); }

void Application::SetClipboardText(const std::string& text) {
    auto& s = ApplicationState();
    // The backend runs with the mutex held, so it must not call the clipboard methods itself: the
    // mutex is not recursive.
    std::lock_guard lock(s.clipboardMutex);
    if (s.setClipboard)
        s.setClipboard(text);
    else
        s.clipboard = text;
}

std::string Application::ClipboardText() {
    auto& s = ApplicationState();
    std::lock_guard lock(s.clipboardMutex);
    return s.getClipboard ? s.getClipboard() : s.clipboard;
}

void Application::SetClipboardBackend(std::function<void(const std::string&)> set, std::function<std::string()> get) {
    auto& s = ApplicationState();
    // Both halves change under one lock, so no caller sees a mixed pair. An empty half falls back
    // to the in-memory text.
    std::lock_guard lock(s.clipboardMutex);
    s.setClipboard = std::move(set);
    s.getClipboard = std::move(get);
}

void Application::Reset() {
    auto& s = ApplicationState();
    s.quit = false;
    s.openUrl = nullptr;
    s.version = "1.0.0";
    s.streamingAssets = InWorkingFolder("StreamingAssets");
    s.persistentData = InWorkingFolder("PersistentData");
    s.persistentCreated = false;
    // Covers only the clipboard members; the resets above rely on no other thread using the state.
    std::lock_guard lock(s.clipboardMutex);
    s.clipboard.clear();
    s.setClipboard = nullptr;
    s.getClipboard = nullptr;
}

}  // namespace Engine
