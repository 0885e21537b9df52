#pragma once
// AssetPackageManager: the process-wide registry of resource packages.
//
//   Assets::AssetPackageManager::Initialize();
//   auto package = Assets::AssetPackageManager::CreatePackage("GameRes");
//   ...
//   Assets::AssetPackageManager::Destroy();   // stops transfers, drops every package
//
// Destroy is also the reset between tests: afterwards the manager is in its first state (not
// initialised, no packages) and Initialize may be called again.
//
// Main thread only. Destroy invalidates every package it created: their transfers stop (worker
// threads are joined before Destroy returns), their waiting operations fail with "The package
// manager was destroyed.", and their handles report IsValid() false. Assets already handed out
// stay usable.

#include <memory>
#include <string>
#include <string_view>

#include "platform/assets/ResourcePackage.h"

namespace Assets {

class AssetPackageManager final {
public:
    static void Initialize();  // idempotent
    static bool IsInitialized();
    static void Destroy();     // no-op when not initialised

    // Creates a package. Throws Engine::InvalidOperationError when the manager is not
    // initialised or a package of that name exists, and Engine::ArgumentError for a name that
    // is not a valid folder name (same rule as versions).
    static std::shared_ptr<ResourcePackage> CreatePackage(std::string_view packageName);
    // The package of that name, or null.
    static std::shared_ptr<ResourcePackage> GetPackage(std::string_view packageName);
};

}  // namespace Assets
