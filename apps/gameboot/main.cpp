// gameboot: the reference host. Registers the first scene with the boot component, runs the
// frame loop and shows the boot screen in a window, in the terminal, or (headless) only the log.
//
// Exit codes: 0 the boot component retired after the login UI was ready; 3 the application was
// asked to quit; 4 the frame bound was reached; 2 a usage error; 1 any other failure.

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "apps/gameboot/BootHost.h"
#include "apps/gameboot/DialogAnswers.h"
#include "apps/gameboot/FirstScene.h"
#include "apps/gameboot/LogTail.h"
#include "apps/gameboot/PresenterChoice.h"
#include "apps/gameboot/TerminalPresenter.h"
#include "apps/gameboot/TerminalScreen.h"
#include "apps/gameboot/WindowPresenter.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/java/VmHost.h"
#include "update/KestrelLauncher.h"

namespace {

using GameBoot::PresenterKind;

// Turns the command line into an Options value, builds the presenter it calls for, wires that
// presenter, the log and the boot host together, and runs frames until something ends the loop.
// main parses and cross-checks the options, then Boot does the rest in a fixed order: the
// presenter comes first because its kind decides where the log goes, and the engine settings are
// in place before the first scene loads. The loop's result becomes the process exit code through
// the values below.
enum ExitCode { Retired = 0, Failure = 1, Usage = 2, QuitRequested = 3, FrameBound = 4 };

// Several defaults double as "not given" marks that the option checks refuse as input: maxFrames 0
// (the check starts at 1) and fps -1 (the check takes 0 or at least 1). Changing a default or
// widening a check breaks that distinction in Boot.
struct Options {
    std::string appDir;
    std::string dataDir;
    std::string appVersion;
    std::string answers;
    bool answersGiven = false;
    std::optional<PresenterKind> presenter;  // none: chosen by the environment
    std::string screenshotDir;
    std::string logFile;
    int64_t maxFrames = 0;
    double fps = -1;
    std::string javaClassPath;
    Game::AOT::KestrelLauncher::SpeedFloor speedFloor;  // of the resource package's downloads
};

// The check of a whole-number option from `low` to `high`; its error names the text given.
CLI::Validator WholeNumber(int64_t low, int64_t high, const std::string& unit) {
    // The lambda copies the bounds and the unit text, since it runs during parsing, long after
    // this function's arguments are gone.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            int64_t value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            // Comparing stop with end refuses trailing text: "30x" parses as 30 but stops at the
            // x. A number too large for int64_t sets error instead, so it is refused too.
            if (error == std::errc() && stop == end && value >= low && value <= high) return "";
            return "\"" + text + "\" is not a whole number of " + unit + " from " + std::to_string(low) + " to " +
                   std::to_string(high);
        },
        unit);
}

// The check of --fps: 0 (no pacing), or at least one frame a second, so that the window and the
// keys keep answering; a rate that is no number is refused.
CLI::Validator FrameRate() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = -1;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            // from_chars also reads "inf" and "nan" as doubles, hence the isfinite test. So 0, 1
            // and 29.97 pass, while 0.5 and -1 do not.
            if (error == std::errc() && stop == end && std::isfinite(value) && (value == 0 || value >= 1)) return "";
            return "\"" + text + "\" is not 0 (as fast as possible) or a number of frames per second from 1 up";
        },
        "FPS");
}

// The kind is that of the presenter really built, after any fallback, so callers can base
// decisions on it.
struct ChosenPresenter {
    PresenterKind kind;
    std::unique_ptr<GameBoot::Presenter> presenter;
    std::string fallbackReason;  // why the window was not opened although it was the default
};

// Only the window receives the screenshot folder. Building it may throw WindowUnavailable, which
// ChoosePresenter handles for a default choice.
std::unique_ptr<GameBoot::Presenter> MakePresenter(PresenterKind kind, const Options& options) {
    switch (kind) {
        case PresenterKind::Window: {
            GameBoot::WindowOptions window;
            window.screenshotDir = options.screenshotDir;
            return std::make_unique<GameBoot::WindowPresenter>(std::move(window));
        }
        case PresenterKind::Terminal: return std::make_unique<GameBoot::TerminalPresenter>();
        case PresenterKind::Headless: return std::make_unique<GameBoot::HeadlessPresenter>();
    }
    return nullptr;
}

// The presenter asked for, or the environment's default; a default window that cannot open
// falls back to the terminal or headless, an asked-for one is an error.
ChosenPresenter ChoosePresenter(const Options& options) {
    // Outside the try below, so a failure to open a requested window goes up to the caller instead
    // of switching presenters.
    if (options.presenter) return {*options.presenter, MakePresenter(*options.presenter, options), ""};
    const auto environment = GameBoot::PresenterEnvironment::Current();
    const PresenterKind kind = GameBoot::ChooseDefaultPresenter(environment);
    try {
        return {kind, MakePresenter(kind, options), ""};
    } catch (const GameBoot::WindowUnavailable& e) {
        // The fallback uses the same environment reading as the default choice: the terminal if
        // there is one, else headless. The exception's text is kept for Boot to log, because no
        // sinks are set yet.
        const PresenterKind fallback = environment.terminal ? PresenterKind::Terminal : PresenterKind::Headless;
        return {fallback, MakePresenter(fallback, options), e.what()};
    }
}

int Boot(const Options& options) {
    ChosenPresenter chosen = ChoosePresenter(options);
    const bool interactive = chosen.kind != PresenterKind::Headless;

    // The terminal presenter owns the terminal: the log goes to its tail instead of the console.
    std::shared_ptr<GameBoot::LogTail> tail;
    std::vector<std::shared_ptr<Engine::LogSink>> sinks;
    if (chosen.kind == PresenterKind::Terminal) {
        // One tail object is shared: the log writes to it as a sink and the host gets it through
        // hostOptions. It stays null for the other presenters.
        tail = std::make_shared<GameBoot::LogTail>(GameBoot::TerminalScreen::TailRows);
        sinks.push_back(tail);
    } else {
        sinks.push_back(std::make_shared<Engine::ConsoleSink>());
    }
    if (!options.logFile.empty()) sinks.push_back(std::make_shared<Engine::FileSink>(options.logFile));
    // Set before the warning below, so that the fallback reason reaches the chosen sinks,
    // including the log file.
    Engine::Log::SetSinks(sinks);
    if (!chosen.fallbackReason.empty())
        Engine::Log::Warning(std::string("[gameboot] 无法打开窗口，改用") +
                             (chosen.kind == PresenterKind::Terminal ? "终端" : "无界面模式") + "：" + chosen.fallbackReason);

    // Absolute, so that file:// addresses built from the folders are well formed.
    Engine::Application::SetStreamingAssetsPath(std::filesystem::absolute(options.appDir).string());
    Engine::Application::SetPersistentDataPath(std::filesystem::absolute(options.dataDir).string());
    if (!options.appVersion.empty()) Engine::Application::SetVersion(options.appVersion);
    Java::VmSettings vm;
    vm.classPath = options.javaClassPath.empty() ? TARMAC_DEFAULT_JAVA_CLASS_PATH : options.javaClassPath;
    Java::VmHost::Configure(vm);
    Game::AOT::KestrelLauncher::DownloadSpeedFloor() = options.speedFloor;

    GameBoot::BootHostOptions hostOptions;
    // A headless run takes its dialog answers from the text even when the option was omitted; with
    // a screen, answers are set only if --answers was given. main has already refused text that
    // does not parse.
    if (!interactive || options.answersGiven) hostOptions.answers = GameBoot::DialogAnswers::Parse(options.answers);
    hostOptions.interactive = interactive;
    hostOptions.logTail = tail;
    GameBoot::BootHost host(*chosen.presenter, std::move(hostOptions));
    Engine::Application::SetOpenUrlHandler([&](const std::string& url) {
        host.SetNotice("打开地址: " + url);
        Engine::Log::Info("[gameboot] 打开地址: " + url);
    });

    chosen.presenter->BeforeBoot();
    // The scene is loaded by its name on the next line, so it has to be registered first.
    GameBoot::FirstScene::Register();
    Engine::SceneManager::LoadSceneNow(GameBoot::FirstScene::Name);

    Engine::RunOptions run;
    if (options.maxFrames > 0) run.maxFrames = options.maxFrames;
    // An explicit rate wins, even 0 with a screen. Without one, a window or terminal runs at 30
    // and a headless run at 0, which is unpaced.
    run.framesPerSecond = options.fps >= 0 ? options.fps : (interactive ? 30 : 0);
    run.afterFrame = [&] { host.AfterFrame(); };
    run.stopWhen = [&] { return host.ShouldStop(); };
    switch (Engine::FrameLoop::Run(run)) {
        case Engine::RunResult::Quit: return QuitRequested;
        case Engine::RunResult::FrameLimit: return FrameBound;
        // The host can ask to stop without having retired, so a stopped loop counts as success
        // only if Retired() confirms it.
        case Engine::RunResult::Stopped: return host.Retired() ? Retired : QuitRequested;
    }
    return Failure;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"gameboot: boots the game from its packaged files to the login scene"};
    Options options;
    std::string presenter;
    bool headless = false;
    app.add_option("--app", options.appDir, "the packaged files folder")->required();
    app.add_option("--data", options.dataDir, "the writable data folder (preferences, cache)")->required();
    app.add_option("--app-version", options.appVersion, "the installed app's version text");
    // The option pointer is kept so that its count can later tell an omitted --answers from one
    // that was given, whatever its text.
    auto* answersOption =
        app.add_option("--answers", options.answers, "comma-separated confirm/cancel, taken by the dialogs in order");
    app.add_option("--presenter", presenter,
                   "window, terminal or headless (default: a window on a display, else the terminal on a tty, "
                   "else headless)")
        ->check(CLI::IsMember({"window", "terminal", "headless"}));
    app.add_flag("--headless", headless, "the same as --presenter headless: no screen, only the log");
    app.add_option("--screenshot-dir", options.screenshotDir, "the window writes a PNG here at each boot stage");
    app.add_option("--log", options.logFile, "also write the log to this file");
    app.add_option("--max-frames", options.maxFrames, "stop after this many frames")
        ->check(WholeNumber(1, INT64_MAX, "frames"));
    app.add_option("--fps", options.fps, "frame pacing, 0 for as fast as possible (default: 30 with a screen, else 0)")
        ->check(FrameRate());
    app.add_option("--java-class-path", options.javaClassPath, "class path of the Java VM for the SDK bridge");
    // Bound directly to the speed floor's field, so its own default stays in force, and is shown
    // in the help, when the option is omitted.
    app.add_option("--speed-floor", options.speedFloor.bytesPerSecond,
                   "a package download slower than this many bytes per second for the whole window fails and "
                   "moves to the next CDN root")
        ->check(WholeNumber(1, 1 << 30, "bytes per second"))
        ->capture_default_str();
    app.add_option("--speed-floor-window", options.speedFloor.seconds, "the speed floor's window in seconds")
        ->check(WholeNumber(1, 3600, "seconds"))
        ->capture_default_str();
    try {
        app.parse(argc, argv);
        // Runs even without --answers, so Parse must accept the default text. Throwing inside this
        // try gives these cross-option checks the same usage exit code as a parse error.
        if (!GameBoot::DialogAnswers::Parse(options.answers))
            throw CLI::ValidationError("--answers", "takes only the words confirm and cancel, separated by commas");
        options.answersGiven = answersOption->count() > 0;
        // Repeating the choice with --presenter headless is allowed; only a different presenter
        // contradicts the flag.
        if (headless && !presenter.empty() && presenter != "headless")
            throw CLI::ValidationError("--headless", "contradicts --presenter " + presenter);
        if (headless) presenter = "headless";
        if (!presenter.empty()) options.presenter = GameBoot::ParsePresenterKind(presenter);
        // With no presenter named, the folder is accepted here, and it is used only if the default
        // turns out to be a window.
        if (!options.screenshotDir.empty() && options.presenter && *options.presenter != PresenterKind::Window)
            throw CLI::ValidationError("--screenshot-dir", "needs the window presenter");
    } catch (const CLI::CallForHelp& e) {
        // CallForHelp is itself a ParseError, so it must be caught first; otherwise asking for
        // help would end with the usage code.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called to print the message; its own return value is dropped in favour of the documented
        // exit code.
        app.exit(e);
        return Usage;
    }

    try {
        return Boot(options);
    } catch (const std::exception& e) {
        // Boot's locals, the presenter among them, are already destroyed here, so the message goes
        // straight to stderr rather than through the log.
        std::cerr << "gameboot: " << e.what() << "\n";
        return Failure;
    }
}
