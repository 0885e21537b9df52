#pragma once
// ResourcePackage: one versioned resource package (for example "GameRes"), created by
// AssetPackageManager::CreatePackage and held through std::shared_ptr.
//
// Lifecycle, each step an awaitable operation except the last two:
//   1. InitializeAsync(parameters)          built-in package; in host mode also the cache
//   2. RequestPackageVersionAsync(...)      the version text (remote in host mode)
//   3. LoadPackageManifestAsync(version)    that version's signed manifest becomes active
//   4. CreateResourceDownloader(8, 3)       files the active manifest needs and the device lacks
//   5. LoadAssetSync<T>(address)            synchronous loads from the built-in package or cache
//
// Main thread only, except that the operations do their I/O on threads of their own. Calls out
// of order (a version request before initialisation succeeded, a load without an active
// manifest) throw Engine::InvalidOperationError. After AssetPackageManager::Destroy the package
// is invalid (IsValid false): its transfers are stopped, waiting operations fail, and every
// call but the read accessors throws.
//
// Integrity: nothing is written outside the data folder (the cache folder, and the accepted
// sequence beside it); file names and versions from the network are validated before they become
// paths; a downloaded file enters the cache only after its size and SHA-256 match the signed
// manifest; a version from the network is acted on only once its signed record verified.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets/Asset.h"
#include "platform/assets/AssetHandle.h"
#include "platform/assets/InitializePackageOperation.h"
#include "platform/assets/LoadPackageManifestOperation.h"
#include "platform/assets/PackageManifest.h"
#include "platform/assets/PlayModeParameters.h"
#include "platform/assets/RequestPackageVersionOperation.h"
#include "platform/assets/ResourceDownloader.h"
#include "platform/engine/FileDescriptor.h"

namespace Assets {

namespace detail {
struct PackageState;
}

class ResourcePackage final : public std::enable_shared_from_this<ResourcePackage> {
public:
    ~ResourcePackage();
    ResourcePackage(const ResourcePackage&) = delete;
    ResourcePackage& operator=(const ResourcePackage&) = delete;

    const std::string& PackageName() const;
    // False once the package manager was destroyed (or the package dropped).
    bool IsValid() const;
    PlayMode GetPlayMode() const;
    // True once an initialisation has succeeded.
    bool IsInitialized() const;

    // Starts the initialisation. May be called again after a failure; throws
    // Engine::InvalidOperationError while one is running or after one succeeded, and
    // Engine::ArgumentError for host mode without remote services.
    std::shared_ptr<InitializePackageOperation> InitializeAsync(const InitializeParameters& parameters);

    // The version text. Host mode: downloads the signed version record "<package>.record.json"
    // (and, when it counts rotations the device has not followed yet, "<package>.rotation.json")
    // from the remote addresses of the version file in order, with "?t=<milliseconds since 1970>"
    // appended when `appendTimeTicks` (so CDN caches are bypassed); the whole request, all
    // addresses together, is limited to `timeoutSeconds` (0: no limit). The record must be signed
    // by a key the app trusts (its trust root, after the rotations), not be expired, and carry a
    // sequence no lower than the highest accepted before or the built-in package's; otherwise the
    // request fails with the reason and nothing is written. Offline mode: the built-in version.
    std::shared_ptr<RequestPackageVersionOperation> RequestPackageVersionAsync(bool appendTimeTicks = true,
                                                                               int timeoutSeconds = 60);

    // Loads and activates the manifest of `packageVersion`: from the cache, else the built-in
    // package, else (host mode) downloaded within `timeoutSeconds` (0: no limit). For the version
    // the last version request returned, the manifest must be the one its record names, and the
    // record's sequence is then kept as the highest accepted (in the data folder). Any other
    // version (the built-in one, or one game code names) needs a signature by a trusted key and
    // changes nothing that was accepted.
    std::shared_ptr<LoadPackageManifestOperation> LoadPackageManifestAsync(const std::string& packageVersion,
                                                                           int timeoutSeconds = 60);

    // The version of the active manifest, or "" before a manifest load succeeded.
    std::string GetPackageVersion() const;
    // The active manifest, or null.
    std::shared_ptr<const PackageManifest> ActiveManifest() const;

    // A downloader for every file of the active manifest that neither the built-in package nor the
    // cache holds; a file whose older content the device holds comes as its patch when the
    // manifest lists one. `maxConcurrency` files at once (at least 1), each retried up to
    // `retryCount` times. Throws Engine::InvalidOperationError without an active manifest or in
    // offline mode.
    std::shared_ptr<ResourceDownloader> CreateResourceDownloader(int maxConcurrency, int retryCount);

    // True when the active manifest lists the address and its file is on the device.
    bool IsAssetAvailable(std::string_view address) const;

    // Synchronous load of `address` as `kind`. Never returns null: a failed handle (IsValid false,
    // Error naming the address) comes back for an unknown address, a file not downloaded, a file
    // whose size or SHA-256 does not match the manifest (a corrupt cache entry is deleted), or a
    // typed file that does not parse. Blocks the calling frame for the read.
    std::shared_ptr<AssetHandle> LoadAssetSync(std::string_view address, AssetKind kind);
    template <class T>
    std::shared_ptr<AssetHandle> LoadAssetSync(std::string_view address) {
        static_assert(std::is_base_of_v<Asset, T>, "LoadAssetSync<T> needs an asset kind such as RawBytesAsset");
        return LoadAssetSync(address, T::StaticKind);
    }

    // An asset's file, open read-only and checked through the very descriptor handed out (size
    // and SHA-256 against the active manifest), for a caller that uses the file in place: a
    // hot-update module is mapped from it with no copy, and nothing can swap the file between
    // the check and the use. `path` is for messages only.
    struct CheckedFile {
        Engine::FileDescriptor descriptor;
        std::string path;
    };
    // The file of `address`, from the same copies as LoadAssetSync and in the same order: the
    // cache's (a damaged one is deleted, with a warning), then the built-in one. Nothing when the
    // address is unknown or no copy passes (or is a symbolic link, or no regular file); `error`
    // (may be null) then says why. Throws as LoadAssetSync does for a call out of order. Blocks
    // the calling frame for the read.
    std::optional<CheckedFile> OpenCheckedFile(std::string_view address, std::string* error = nullptr);

private:
    friend class AssetPackageManager;
    explicit ResourcePackage(std::string name);
    void Invalidate();

    std::shared_ptr<detail::PackageState> state_;
};

}  // namespace Assets
