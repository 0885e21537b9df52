#pragma once
// Reading the built-in package and loading manifests (cache, built-in, network), on background
// threads. Internal to platform/assets.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/PackageManifest.h"
#include "platform/assets/detail/PackageState.h"
#include "platform/engine/Files.h"

namespace Assets::detail {

constexpr uint64_t MaxVersionFileBytes = 4096;
constexpr uint64_t MaxManifestBytes = 256ull << 20;
constexpr uint64_t MaxKeyBytes = 64 * 1024;
constexpr uint64_t MaxSignatureBytes = 1024;

// The public key and, when present, the built-in version's verified manifest. Throws
// std::runtime_error naming the file at fault.
std::shared_ptr<const BuiltinPackage> LoadBuiltin(const std::string& root, const std::string& name);

struct ManifestRequest {
    std::string name;
    std::string version;
    std::shared_ptr<const BuiltinPackage> builtin;
    std::shared_ptr<CacheStore> cache;  // null in offline mode
    std::vector<std::string> manifestUrls;
    std::vector<std::string> signatureUrls;
    double timeoutSeconds = 0;
    TransferSettings transfer;
    // How a downloaded manifest is written to the cache (the package's syncWrites). Unflushed is
    // safe: a copy damaged by a power cut fails its signature check, is deleted and fetched again.
    Engine::FileDurability cacheDurability = Engine::FileDurability::Flushed;
};

// The verified manifest of request.version: from the cache (a copy that no longer verifies is
// deleted), else the built-in package, else downloaded and then kept in the cache. Throws
// std::runtime_error naming the file or address.
std::shared_ptr<const PackageManifest> LoadManifest(const ManifestRequest& request);

}  // namespace Assets::detail
