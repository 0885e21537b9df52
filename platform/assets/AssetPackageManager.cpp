/*
 * Keeps one process-wide map from package name to shared package, behind an initialized flag.
 * Initialize sets the flag, which CreatePackage demands; GetPackage looks only at the map, and
 * Destroy clears both. Nothing here locks, so the calls must not overlap across threads.
 */
#include "platform/assets/AssetPackageManager.h"

#include <map>

#include "platform/assets/VersionFile.h"
#include "platform/assets/detail/Http.h"
#include "platform/engine/Errors.h"

namespace Assets {
namespace {

struct Registry {
    bool initialized = false;
    // The transparent comparison lets a string_view be looked up without building a string first.
    std::map<std::string, std::shared_ptr<ResourcePackage>, std::less<>> packages;
};

// The process-wide registry; AssetPackageManager::Destroy returns it to its first state.
Registry& ManagerState() {
    static Registry state;
    return state;
}

}  // namespace

void AssetPackageManager::Initialize() {
    // Comes before the flag is set, so if it throws the manager stays uninitialised.
    detail::EnsureCurl();
    ManagerState().initialized = true;
}

bool AssetPackageManager::IsInitialized() { return ManagerState().initialized; }

void AssetPackageManager::Destroy() {
    auto& s = ManagerState();
    if (!s.initialized) return;
    s.initialized = false;
    // The map is moved out first, so the registry is already empty while the packages are
    // invalidated. Callers may still hold these packages, which is why dropping the references
    // alone would not stop them.
    auto packages = std::move(s.packages);
    s.packages.clear();
    for (auto& [name, package] : packages) package->Invalidate();
}

std::shared_ptr<ResourcePackage> AssetPackageManager::CreatePackage(std::string_view packageName) {
    auto& s = ManagerState();
    if (!s.initialized) throw Engine::InvalidOperationError("The asset package manager is not initialised.");
    if (!VersionFile::IsValidVersion(packageName))
        throw Engine::ArgumentError("Invalid package name '" + std::string(packageName).substr(0, 64) +
                                        "' (letters, digits, '.', '_' or '-').",
                                    "packageName");
    if (s.packages.count(packageName))
        throw Engine::InvalidOperationError("The package '" + std::string(packageName) + "' already exists.");
    std::shared_ptr<ResourcePackage> package(new ResourcePackage(std::string(packageName)));
    s.packages.emplace(std::string(packageName), package);
    return package;
}

std::shared_ptr<ResourcePackage> AssetPackageManager::GetPackage(std::string_view packageName) {
    auto& s = ManagerState();
    auto it = s.packages.find(packageName);
    return it == s.packages.end() ? nullptr : it->second;
}

}  // namespace Assets
