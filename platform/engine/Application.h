#pragma once
// Application services: quit, opening an address, the installed app's version, the packaged
// files folder (read-only) and the writable data folder, focus and pause notifications, and the
// clipboard. Everything is replaceable or settable by the host; defaults suit a desktop.

#include <functional>
#include <string>

namespace Engine {

class Application final {
public:
    // Asks the platform to end the application: the frame loop stops after the current frame.
    // Logs nothing and returns; code after the call goes on.
    static void Quit();
    static bool IsQuitRequested();

    // Opens an address through the handler (the default one logs it and opens nothing).
    static void OpenURL(const std::string& url);
    static void SetOpenUrlHandler(std::function<void(const std::string&)> handler);

    // The installed app's version text (default "1.0.0").
    static const std::string& Version();
    static void SetVersion(std::string version);

    // The read-only packaged files folder (default: "StreamingAssets" in the working folder, as an
    // absolute path). Set paths absolute too: readers build file:// addresses from them.
    static const std::string& StreamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);
    // The writable data folder (default: "PersistentData" in the working folder). Created on
    // first use. Everything the system writes goes below it. Readable from any thread (the
    // preferences are); set it only while no other thread uses it.
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(std::string path);

    // Sends focus or pause changes to every component's hooks.
    static void NotifyFocus(bool focused);
    static void NotifyPause(bool paused);

    // Clipboard text through a replaceable backend (the default keeps it in memory).
    static void SetClipboardText(const std::string& text);
    static std::string ClipboardText();
    static void SetClipboardBackend(std::function<void(const std::string&)> set, std::function<std::string()> get);

    // Back to the defaults (tests): no quit request, default handlers, paths and version.
    static void Reset();
};

}  // namespace Engine
