#pragma once
// The end-to-end boot fixture: a whole cold start in-process. Each test gets its own folders
// (keys, CDN, packaged files, data) and a CDN server on 127.0.0.1 with a free port; package
// versions are built and installed with the gameres library; the packaged files folder is the
// baseline laid out by the build (test module v1 and the sample metadata); the publisher SDK is
// the fake one in the process's Java VM. The first scene is the reference host's (FirstScene).
//
// Drive() steps the frame loop as a host would and, after each frame, samples the boot screen
// (progress bar and stage text) and answers a visible dialog through its buttons. The engine
// and the log are reset around each test by the base of tests/support.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "apps/gameres/CdnServer.h"
#include "platform/engine/Log.h"
#include "tests/e2e/NginxCdn.h"
#include "tests/support/EngineTest.h"

namespace E2E {

namespace fs = std::filesystem;

// Files of one package version: path under the assets folder -> content. Addresses are
// "Assets/GameRes/" + path.
using Files = std::map<std::string, std::string>;

std::string ReadText(const fs::path& path);
void WriteText(const fs::path& path, const std::string& content);

// What the boot screen showed at the end of a frame (consecutive repeats folded).
struct Shown {
    std::string stage;
    float progress = 0;
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Shown& shown);

struct ShownDialog {
    std::string title, content, confirm, cancel;
    bool cancelShown = false;
};

// Per frame, after it ended.
struct FrameState {
    int64_t frame = 0;
    bool bootPresent = false;     // GameEntry::Instance() tests present
    bool bootScreenShown = false; // uiRoot active in the hierarchy
    size_t afterSceneLoadCalls = 0;
};

// Records, with each main-thread log line that starts with `tag`, the stage text shown at that
// moment: how a test sees a text that is replaced within the same frame.
class StageAtLogSink final : public Engine::LogSink {
public:
    explicit StageAtLogSink(std::string tag) : tag_(std::move(tag)) {}
    void Write(Engine::LogLevel level, std::string_view message) override;
    // "<message> @ <stage text>" per recorded line.
    std::vector<std::string> Lines() const;

private:
    const std::string tag_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class BootTest : public TestSupport::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    fs::path Keys() const { return root / "keys"; }
    fs::path Cdn() const { return root / "cdn"; }
    fs::path Streaming() const { return root / "streaming"; }
    fs::path Data() const { return root / "data"; }

    // Copies the baseline packaged files folder, with `modulePath` as Hotfix/Game.Hotfix.so.
    void LayOutPackagedFiles(const std::string& modulePath);
    void UseModule(const std::string& modulePath);
    // Builds `version` into the CDN folder (it becomes the current version).
    void BuildVersion(const std::string& version, const Files& files);
    // The CDN's current version becomes the built-in package.
    void InstallBuiltin();
    // The in-process CDN server (with faults), or nginx serving the same folder.
    void StartCdn(GameRes::CdnFaults faults = {});
    void StartNginxCdn();
    // The launch file with the started CDN as its only root, `extra` members appended.
    void WriteLaunchFile(const std::string& extra = "");
    // An up-to-date device: v1 built-in and current, the CDN up, the launch file written.
    void UpToDate(const std::string& modulePath, GameRes::CdnFaults faults = {});

    // Scripts the fake publisher SDK ("init" -> "fail", ...; see tarmac.fakesdk.Script).
    static void SetFakeSdk(const std::string& key, const std::string& value);

    // Loads the first scene: the boot component wakes now and starts with the first frame.
    void Boot();
    // Steps frames until `done` (checked after each frame), quit, or `seconds` of real time;
    // true when done.
    bool Drive(const std::function<bool()>& done, double seconds = 120);
    // Boot(), then Drive until the boot component has retired (or quit).
    bool BootToRetirement();

    // "[E2EEntry] ..." lines in order.
    std::vector<std::string> EntryLines() const;
    std::vector<std::string> Errors(const std::string& part = "") const;
    // The error lines, and the warning lines a happy-path boot does not log
    // (TestSupport::UnexpectedOnHappyPath; the warm-up's "no shader list" is expected here).
    std::vector<std::string> UnexpectedOnHappyPath() const;
    size_t Count(const std::string& part) const { return log->Count(part); }

    // The answer to a dialog: true presses confirm, false cancel.
    std::function<bool(const ShownDialog&)> answer = [](const ShownDialog&) { return true; };
    // Runs after each frame, after sampling and answering.
    std::function<void(int64_t frame)> afterFrame;

    std::vector<Shown> shown;
    std::vector<ShownDialog> dialogs;
    std::vector<FrameState> frames;
    std::shared_ptr<StageAtLogSink> shaderStage = std::make_shared<StageAtLogSink>("[ShaderPreload]");
    // The launch file and the hot-update files are read in the step they are asked for, so their
    // stage texts are replaced within the frame: these lines show them.
    std::shared_ptr<StageAtLogSink> configStage = std::make_shared<StageAtLogSink>("[ResourceServerConfig]");
    std::shared_ptr<StageAtLogSink> hotfixStage = std::make_shared<StageAtLogSink>("[HotfixLauncher]");
    std::unique_ptr<GameRes::CdnServer> server;
    std::unique_ptr<NginxCdn> nginx;
    std::string cdnBase;
    fs::path root;

private:
    void Sample();
    bool sawBoot = false;
    int64_t frameIndex = 0;
};

}  // namespace E2E
