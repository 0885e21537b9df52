/*
 * Gives each test a package named GameRes whose packaged files, data and CDN folders lie under one
 * temporary folder. SetUp points the engine at the first two before it creates the manager and the
 * package, and TearDown destroys the manager before it resets the engine. Tests take host
 * parameters from HostParameters, start an operation on the package and pass it to Await before
 * they look at its result.
 */
#pragma once
// A fixture with its own packaged files folder, data folder and CDN folder, and a fresh package
// manager per test.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/assets/AssetPackageManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/World.h"
#include "tests/assets/TestSupport.h"

namespace AssetsTest {

class PackageFixture : public testing::Test {
protected:
    void SetUp() override {
        Engine::World::Reset();
        Engine::Application::SetStreamingAssetsPath(streamingAssets.string());
        Engine::Application::SetPersistentDataPath(dataFolder.string());
        Assets::AssetPackageManager::Initialize();
        package = Assets::AssetPackageManager::CreatePackage("GameRes");
    }
    void TearDown() override {
        Assets::AssetPackageManager::Destroy();
        Engine::Application::Reset();
        Engine::World::Reset();
    }

    // A timeout is recorded as a non-fatal failure and the operation is returned all the same, so
    // callers still have to check its status.
    template <class Op>
    std::shared_ptr<Op> Await(std::shared_ptr<Op> op, double seconds = 20) {
        EXPECT_TRUE(WaitFor(op, seconds)) << "operation did not complete";
        return op;
    }

    Assets::InitializeParameters HostParameters(std::shared_ptr<Assets::IRemoteServices> remote,
                                                Assets::FileVerifyLevel level = Assets::FileVerifyLevel::Low) {
        Assets::CacheFileSystemParameters cache;
        cache.remoteServices = std::move(remote);
        cache.fileVerifyLevel = level;
        cache.speedFloorSeconds = 5;
        return Assets::InitializeParameters::Host({}, cache);
    }

    // A fresh manager and package, as after an app restart.
    void Restart() {
        // Files on disk stay, so the new package finds the cache the old one wrote.
        Assets::AssetPackageManager::Destroy();
        Assets::AssetPackageManager::Initialize();
        package = Assets::AssetPackageManager::CreatePackage("GameRes");
    }

    std::string FileUrl(const std::filesystem::path& path) const { return "file://" + path.string(); }
    std::filesystem::path CacheFiles() const { return dataFolder / "Packages/GameRes/files"; }

    // Must stay above the three paths: members are initialised in declaration order and these are
    // built from it.
    TempDir temp;
    std::filesystem::path streamingAssets = temp / "StreamingAssets";
    std::filesystem::path dataFolder = temp / "PersistentData";
    std::filesystem::path cdn = temp / "cdn";
    std::shared_ptr<Assets::ResourcePackage> package;
};

}  // namespace AssetsTest
