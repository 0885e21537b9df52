// The reference host: registers the first scene and runs the frame loop.

#include <CLI/CLI.hpp>

#include <cstdint>
#include <iostream>
#include <memory>

#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"

int main(int argc, char** argv) {
    CLI::App app{"gameboot: boots the game's first scene"};
    std::string appDir = "StreamingAssets";
    std::string dataDir = "PersistentData";
    std::string logFile;
    int64_t maxFrames = 5;
    double fps = 0;
    app.add_option("--app", appDir, "the packaged files folder");
    app.add_option("--data", dataDir, "the writable data folder");
    app.add_option("--log", logFile, "also write the log to this file");
    app.add_option("--max-frames", maxFrames, "stop after this many frames")->check(CLI::PositiveNumber);
    app.add_option("--fps", fps, "frame pacing, 0 for as fast as possible")->check(CLI::NonNegativeNumber);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return e.get_exit_code() == 0 ? app.exit(e) : (app.exit(e), 2);
    }

    try {
        if (!logFile.empty()) Engine::Log::AddSink(std::make_shared<Engine::FileSink>(logFile));
        Engine::Application::SetStreamingAssetsPath(appDir);
        Engine::Application::SetPersistentDataPath(dataDir);

        Engine::SceneManager::RegisterScene("FirstScene", [] { Engine::GameObject::Create("GameEntry"); });
        Engine::SceneManager::LoadSceneNow("FirstScene");
        Engine::Log::Info("gameboot: first scene loaded");

        Engine::RunOptions options;
        options.maxFrames = maxFrames;
        options.framesPerSecond = fps;
        auto result = Engine::FrameLoop::Run(options);
        Engine::Log::Info(result == Engine::RunResult::Quit ? "gameboot: quit" : "gameboot: frame bound reached");
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "gameboot: " << e.what() << "\n";
        return 1;
    }
}
