// gameboot: the reference host. Registers the first scene with the boot component, runs the
// frame loop and shows the boot screen in the terminal (or only the log when headless).
//
// Exit codes: 0 the boot component retired after the login UI was ready; 3 the application was
// asked to quit; 4 the frame bound was reached; 2 a usage error; 1 any other failure.

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>

#include "apps/gameboot/DialogAnswers.h"
#include "apps/gameboot/FirstScene.h"
#include "apps/gameboot/Keyboard.h"
#include "apps/gameboot/TerminalScreen.h"
#include "boot/GameEntry.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/java/VmHost.h"

namespace {

enum ExitCode { Retired = 0, Failure = 1, Usage = 2, QuitRequested = 3, FrameBound = 4 };

// Keeps the last lines of the log for the interactive screen, which owns the terminal.
class TailSink final : public Engine::LogSink {
public:
    void Write(Engine::LogLevel level, std::string_view message) override {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::string(Engine::LevelWord(level)) + " " + Engine::EscapeLine(message));
        if (lines_.size() > 6) lines_.pop_front();
    }
    std::deque<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
};

struct Options {
    std::string appDir;
    std::string dataDir;
    std::string appVersion;
    std::string answers;
    bool answersGiven = false;
    bool headless = false;
    std::string logFile;
    int64_t maxFrames = 0;
    double fps = -1;
    std::string javaClassPath;
};

int Boot(const Options& options) {
    const bool interactive = !options.headless && ::isatty(STDOUT_FILENO) && ::isatty(STDIN_FILENO);
    auto answers = GameBoot::DialogAnswers::Parse(options.answers);

    std::vector<std::shared_ptr<Engine::LogSink>> sinks;
    auto tail = std::make_shared<TailSink>();
    sinks.push_back(interactive ? std::static_pointer_cast<Engine::LogSink>(tail)
                                : std::make_shared<Engine::ConsoleSink>());
    if (!options.logFile.empty()) sinks.push_back(std::make_shared<Engine::FileSink>(options.logFile));
    Engine::Log::SetSinks(sinks);

    // Absolute, so that file:// addresses built from the folders are well formed.
    Engine::Application::SetStreamingAssetsPath(std::filesystem::absolute(options.appDir).string());
    Engine::Application::SetPersistentDataPath(std::filesystem::absolute(options.dataDir).string());
    if (!options.appVersion.empty()) Engine::Application::SetVersion(options.appVersion);
    Java::VmSettings vm;
    vm.classPath = options.javaClassPath.empty() ? TARMAC_DEFAULT_JAVA_CLASS_PATH : options.javaClassPath;
    Java::VmHost::Configure(vm);
    std::string notice;
    Engine::Application::SetOpenUrlHandler([&](const std::string& url) {
        notice = "打开地址: " + url;
        Engine::Log::Info("[gameboot] 打开地址: " + url);
    });

    GameBoot::FirstScene::Register();
    Engine::SceneManager::LoadSceneNow(GameBoot::FirstScene::Name);

    std::unique_ptr<GameBoot::Keyboard> keyboard;
    if (interactive) keyboard = std::make_unique<GameBoot::Keyboard>();
    GameBoot::TerminalScreen screen(64, 20);
    std::string lastDrawn;
    bool sawEntry = false;
    bool retired = false;
    bool leave = false;

    Engine::RunOptions run;
    if (options.maxFrames > 0) run.maxFrames = options.maxFrames;
    run.framesPerSecond = options.fps >= 0 ? options.fps : (interactive ? 30 : 0);
    run.afterFrame = [&] {
        const bool present = static_cast<bool>(Game::AOT::GameEntry::Instance());
        sawEntry = sawEntry || present;
        retired = sawEntry && !present;
        if (interactive) {
            if (auto key = keyboard->Poll()) {
                if (*key == GameBoot::Key::Quit) leave = true;
                if (retired && *key != GameBoot::Key::Escape) leave = true;
                if (!options.answersGiven) GameBoot::FirstScene::PressDialogButton(*key == GameBoot::Key::Enter);
            }
            auto model = GameBoot::FirstScene::ReadModel();
            model.notice = notice;
            std::string frame = GameBoot::TerminalScreen::Join(screen.Render(model));
            for (auto& line : tail->Lines()) frame += line.substr(0, 120) + "\n";
            if (retired) frame += "Enter: 退出\n";
            if (frame != lastDrawn) {
                std::cout << "\x1b[H\x1b[2J" << frame << std::flush;
                lastDrawn = frame;
            }
        }
        if ((!interactive || options.answersGiven) && GameBoot::FirstScene::IsDialogVisible()) {
            GameBoot::FirstScene::PressDialogButton(answers->Next() == GameBoot::Answer::Confirm);
        }
    };
    run.stopWhen = [&] { return leave || (retired && !interactive); };

    switch (Engine::FrameLoop::Run(run)) {
        case Engine::RunResult::Quit: return QuitRequested;
        case Engine::RunResult::FrameLimit: return FrameBound;
        case Engine::RunResult::Stopped: return retired ? Retired : QuitRequested;
    }
    return Failure;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"gameboot: boots the game from its packaged files to the login scene"};
    Options options;
    app.add_option("--app", options.appDir, "the packaged files folder")->required();
    app.add_option("--data", options.dataDir, "the writable data folder (preferences, cache)")->required();
    app.add_option("--app-version", options.appVersion, "the installed app's version text");
    auto* answersOption =
        app.add_option("--answers", options.answers, "comma-separated confirm/cancel, taken by the dialogs in order");
    app.add_flag("--headless", options.headless, "no terminal screen, only the log");
    app.add_option("--log", options.logFile, "also write the log to this file");
    app.add_option("--max-frames", options.maxFrames, "stop after this many frames")->check(CLI::PositiveNumber);
    app.add_option("--fps", options.fps, "frame pacing, 0 for as fast as possible")->check(CLI::NonNegativeNumber);
    app.add_option("--java-class-path", options.javaClassPath, "class path of the Java VM for the SDK bridge");
    try {
        app.parse(argc, argv);
        if (!GameBoot::DialogAnswers::Parse(options.answers))
            throw CLI::ValidationError("--answers", "takes only the words confirm and cancel, separated by commas");
        options.answersGiven = answersOption->count() > 0;
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return Usage;
    }

    try {
        return Boot(options);
    } catch (const std::exception& e) {
        std::cerr << "gameboot: " << e.what() << "\n";
        return Failure;
    }
}
