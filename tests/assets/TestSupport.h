#pragma once
// Shared helpers of the asset-package tests: unique temporary folders, a tiny package writer
// (CDN layout, signed manifests) and a wait for operations, bounded in real time.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/IRemoteServices.h"
#include "platform/assets/ManifestSignature.h"
#include "platform/assets/PackageManifest.h"
#include "platform/assets/ResourcePackage.h"
#include "platform/assets/VersionFile.h"
#include "platform/engine/AsyncOperation.h"

namespace AssetsTest {

// A fresh folder under the system temp folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }
    std::string Str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& child) const { return path_ / child; }

private:
    std::filesystem::path path_;
};

void WriteText(const std::filesystem::path& path, const std::string& bytes);
// `size` pseudo-random bytes, the same for the same seed.
std::string RandomBytes(size_t size, uint32_t seed);
std::string ReadText(const std::filesystem::path& path);

using Files = std::map<std::string, std::string>;  // address -> content

// Writes one version in the CDN layout under `root` (version file, signed version record, folder,
// manifest, signature, content-named files) and returns its manifest. Sequences come from one
// counter per test program, so every version written is newer than the ones before it.
Assets::PackageManifest WriteVersion(const std::filesystem::path& root, const std::string& version, const Files& files,
                                     const std::string& privatePem, const std::string& package = "GameRes");

// The next sequence of the program's counter (WriteVersion takes one each time).
uint64_t NextSequence();
// The JSON text of a version record for `manifestJson`, signed with `privatePem`.
std::string SignedRecord(const std::string& package, const std::string& version, uint64_t sequence,
                         const std::string& manifestJson, const std::string& privatePem,
                         std::optional<int64_t> expires = std::nullopt, uint64_t rotations = 0);

// The shared key pair of a test program (generated once).
const Assets::ManifestSignature::KeyPair& TestKeys();

// A built-in package: the public key plus (optionally) one version.
void WriteBuiltin(const std::filesystem::path& streamingAssets, const std::string& version, const Files& files,
                  const std::string& package = "GameRes");

// The asset's bytes as text, or "<failed: error>" when the load fails.
std::string LoadText(Assets::ResourcePackage& package, const std::string& address);

// Steps frames until `op` is done; false after `seconds` (TestSupport::StepUntil).
bool WaitFor(const std::shared_ptr<Engine::AsyncOperation>& op, double seconds = 20);

// Joins fixed roots with the version folder, like the launcher's prefix service.
class PrefixRemote final : public Assets::IRemoteServices {
public:
    explicit PrefixRemote(std::vector<std::string> roots) : roots_(std::move(roots)) {}
    void SetVersion(std::string version) { version_ = std::move(version); }
    std::vector<std::string> GetRemoteUrls(const std::string& fileName) override;
    int calls = 0;

private:
    std::vector<std::string> roots_;
    std::string version_;
};

}  // namespace AssetsTest
