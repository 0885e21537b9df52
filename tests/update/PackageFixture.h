#pragma once
// A real resource package for the update suites: signing keys, package versions built with the
// gameres tool's library into a CDN folder served on 127.0.0.1, a built-in copy installed into a
// packaged files folder, a launch file pointing at the server, and a data folder for the cache
// and preferences. Every test gets its own folders and port.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "apps/gameres/BuiltinInstaller.h"
#include "apps/gameres/CdnServer.h"
#include "apps/gameres/KeyFiles.h"
#include "apps/gameres/PackageBuilder.h"
#include "hotfix/HotfixLauncher.h"
#include "platform/assets/AssetPackageManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/WebRequest.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/KestrelLauncher.h"
#include "update/ResourceServerConfig.h"
#include "update/ResourceSystemBootstrapper.h"
#include "update/ResourceUpdateFlow.h"
#include "update/ShaderPreload.h"

namespace UpdateTest {

namespace fs = std::filesystem;

// Files of one package version: path under the assets folder -> content. Addresses are
// "Assets/GameRes/" + path.
using Files = std::map<std::string, std::string>;

class PackageTestBase : public UpdateTestBase {
protected:
    void SetUp() override {
        UpdateTestBase::SetUp();
        ResetStartupState();
        fs::create_directories(Cdn());
        fs::create_directories(Streaming());
        fs::create_directories(Data());
        GameRes::KeyFiles::Generate(Keys().string());
        Engine::Application::SetStreamingAssetsPath(Streaming().string());
        Engine::Application::SetPersistentDataPath(Data().string());
        Engine::Preferences::Reset();
    }
    void TearDown() override {
        Engine::World::Reset();  // routine frames (and the operations they hold) go first
        ResetStartupState();
        // Closing the network thread's idle connections first lets the server stop at once.
        Engine::WebRequest::Shutdown();
        if (server) server->Stop();
        Engine::Preferences::Reset();
        UpdateTestBase::TearDown();
    }

    static void ResetStartupState() {
        Game::AOT::KestrelLauncher::ResetForTests();
        Game::AOT::ResourceServerConfig::Reset();
        Game::AOT::ResourceSystemBootstrapper::ResetStatics();
        Game::AOT::ResourceUpdateFlow::Reset();
        Game::AOT::ShaderPreload::Reset();
        Game::AOT::HotfixLauncher::DllBytesProvider = nullptr;
        Game::AOT::HotfixLauncher::DllFileProvider = nullptr;
        Game::AOT::ResourceUpdateFlow::BootScreenSource = nullptr;
    }

    fs::path Keys() const { return dir.Path() / "keys"; }
    fs::path Cdn() const { return dir.Path() / "cdn"; }
    fs::path Streaming() const { return dir.Path() / "streaming"; }
    fs::path Data() const { return dir.Path() / "data"; }

    // Builds `version` from `files` into the CDN folder; it becomes the CDN's current version.
    // `addressPrefix` is put in front of each path to form its address.
    void BuildVersion(const std::string& version, const Files& files, const std::string& packageName = "GameRes",
                      const std::string& addressPrefix = "Assets/GameRes/") {
        const fs::path assets = dir.Path() / ("assets-" + packageName + "-" + version);
        fs::remove_all(assets);
        for (const auto& [path, content] : files) WriteFile(assets / path, content);
        GameRes::BuildOptions options;
        options.assetsDir = assets.string();
        options.cdnDir = Cdn().string();
        options.version = version;
        options.privateKeyPath = (Keys() / GameRes::KeyFiles::PrivateKeyName).string();
        options.packageName = packageName;
        options.addressPrefix = addressPrefix;
        GameRes::PackageBuilder::Build(options);
    }
    // Installs the CDN's current version as the built-in package.
    void InstallBuiltin() {
        GameRes::InstallOptions options;
        options.cdnDir = Cdn().string();
        options.streamingAssetsDir = Streaming().string();
        options.publicKeyPath = (Keys() / GameRes::KeyFiles::PublicKeyName).string();
        GameRes::BuiltinInstaller::Install(options);
    }
    // A built-in package that carries only the public key (an app that ships no resources).
    void InstallKeyOnly() {
        fs::create_directories(Streaming() / "GameRes");
        fs::copy_file(Keys() / GameRes::KeyFiles::PublicKeyName, Streaming() / "GameRes" / "GameRes.pub",
                      fs::copy_options::overwrite_existing);
    }
    std::string StartCdn(GameRes::CdnFaults faults = {}) {
        server = std::make_unique<GameRes::CdnServer>(Cdn().string(), faults);
        server->Start(0);
        return server->BaseUrl();
    }
    // Writes the built-in launch file and reads it as the boot's first step does.
    void LoadLaunchFile(const std::string& json) {
        WriteFile(Streaming() / "GameConfig" / "ResourceServerConfig.json", json);
        ASSERT_TRUE(RunToEnd(Game::AOT::ResourceServerConfig::LoadBuiltinRoutine()));
    }
    // A launch file with the CDN as the only root and `extra` members appended.
    void LoadLaunchFileWithCdn(const std::string& extra = "") {
        LoadLaunchFile("{\"cdnUrls\": [\"" + server->BaseUrl() + "/\"]" + (extra.empty() ? "" : ", " + extra) + "}");
    }
    bool RunLauncher() { return RunToEnd(Game::AOT::KestrelLauncher::InitializeRoutine()); }

    TempDir dir;
    std::unique_ptr<GameRes::CdnServer> server;
};

}  // namespace UpdateTest
