#include "platform/engine/Application.h"

#include <filesystem>
#include <mutex>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace Engine {
namespace {

// Defaults are absolute so that addresses built from them ("file://" + path) stay well formed.
std::string InWorkingFolder(const char* name) {
    std::error_code ec;
    auto here = std::filesystem::current_path(ec);
    return ec ? std::string(name) : (here / name).string();
}

struct AppState {
    bool quit = false;
    std::function<void(const std::string&)> openUrl;
    std::string version = "1.0.0";
    std::string streamingAssets = InWorkingFolder("StreamingAssets");
    std::string persistentData = InWorkingFolder("PersistentData");
    bool persistentCreated = false;
    std::mutex clipboardMutex;  // the SDK's tools may copy from another thread
    std::string clipboard;
    std::function<void(const std::string&)> setClipboard;
    std::function<std::string()> getClipboard;
};

AppState& S() {
    static AppState state;
    return state;
}

}  // namespace

void Application::Quit() { S().quit = true; }
bool Application::IsQuitRequested() { return S().quit; }

void Application::OpenURL(const std::string& url) {
    if (S().openUrl)
        S().openUrl(url);
    else
        Log::Info("OpenURL: " + url);
}

void Application::SetOpenUrlHandler(std::function<void(const std::string&)> handler) { S().openUrl = std::move(handler); }

const std::string& Application::Version() { return S().version; }
void Application::SetVersion(std::string version) { S().version = std::move(version); }

const std::string& Application::StreamingAssetsPath() { return S().streamingAssets; }
void Application::SetStreamingAssetsPath(std::string path) { S().streamingAssets = std::move(path); }

const std::string& Application::PersistentDataPath() {
    auto& s = S();
    if (!s.persistentCreated) {
        std::error_code ec;
        std::filesystem::create_directories(s.persistentData, ec);
        s.persistentCreated = !ec;
    }
    return s.persistentData;
}

void Application::SetPersistentDataPath(std::string path) {
    S().persistentData = std::move(path);
    S().persistentCreated = false;
}

void Application::NotifyFocus(bool focused) { WorldAccess::BroadcastFocus(focused); }
void Application::NotifyPause(bool paused) { WorldAccess::BroadcastPause(paused); }

void Application::SetClipboardText(const std::string& text) {
    auto& s = S();
    std::lock_guard lock(s.clipboardMutex);
    if (s.setClipboard)
        s.setClipboard(text);
    else
        s.clipboard = text;
}

std::string Application::ClipboardText() {
    auto& s = S();
    std::lock_guard lock(s.clipboardMutex);
    return s.getClipboard ? s.getClipboard() : s.clipboard;
}

void Application::SetClipboardBackend(std::function<void(const std::string&)> set, std::function<std::string()> get) {
    auto& s = S();
    std::lock_guard lock(s.clipboardMutex);
    s.setClipboard = std::move(set);
    s.getClipboard = std::move(get);
}

void Application::Reset() {
    auto& s = S();
    s.quit = false;
    s.openUrl = nullptr;
    s.version = "1.0.0";
    s.streamingAssets = InWorkingFolder("StreamingAssets");
    s.persistentData = InWorkingFolder("PersistentData");
    s.persistentCreated = false;
    std::lock_guard lock(s.clipboardMutex);
    s.clipboard.clear();
    s.setClipboard = nullptr;
    s.getClipboard = nullptr;
}

}  // namespace Engine
