#include "tests/assets/TestSupport.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/assets/RawBytesAsset.h"
#include "platform/assets/Sha256.h"
#include "platform/engine/FrameLoop.h"

namespace AssetsTest {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tarmac-assets-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void WriteText(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string LoadText(Assets::ResourcePackage& package, const std::string& address) {
    auto handle = package.LoadAssetSync<Assets::RawBytesAsset>(address);
    if (!handle->IsValid()) return "<failed: " + handle->Error() + ">";
    return std::string(handle->GetAssetObject<Assets::RawBytesAsset>()->Text());
}

Assets::PackageManifest WriteVersion(const fs::path& root, const std::string& version, const Files& files,
                                     const std::string& privatePem, const std::string& package) {
    std::vector<Assets::ManifestEntry> entries;
    for (const auto& [address, content] : files) {
        const std::string sha256 = Assets::Sha256::OfBytes(content);
        Assets::ManifestEntry entry{address, sha256 + ".bin", content.size(), sha256};
        WriteText(root / version / entry.fileName, content);
        entries.push_back(entry);
    }
    Assets::PackageManifest manifest(package, version, entries);
    const std::string json = manifest.ToJson();
    WriteText(root / version / Assets::PackageManifest::ManifestFileName(package), json);
    WriteText(root / version / Assets::PackageManifest::SignatureFileName(package),
              Assets::ManifestSignature::Sign(json, privatePem));
    WriteText(root / Assets::VersionFile::FileName(package), version + "\n");
    return manifest;
}

const Assets::ManifestSignature::KeyPair& TestKeys() {
    static const auto keys = Assets::ManifestSignature::GenerateKeyPair();
    return keys;
}

void WriteBuiltin(const fs::path& streamingAssets, const std::string& version, const Files& files,
                  const std::string& package) {
    const fs::path root = streamingAssets / package;
    WriteText(root / (package + ".pub"), TestKeys().publicPem);
    if (!version.empty()) WriteVersion(root, version, files, TestKeys().privatePem, package);
}

bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Engine::FrameLoop::Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool WaitFor(const std::shared_ptr<Engine::AsyncOperation>& op, double seconds) {
    return WaitUntil([&] { return op->IsDone(); }, seconds);
}

std::vector<std::string> PrefixRemote::GetRemoteUrls(const std::string& fileName) {
    ++calls;
    std::vector<std::string> out;
    const bool versionFile = fileName.size() > 8 && fileName.ends_with(".version");
    for (auto root : roots_) {
        while (!root.empty() && root.back() == '/') root.pop_back();
        out.push_back(root + "/" + (version_.empty() || versionFile ? "" : version_ + "/") + fileName);
    }
    return out;
}

}  // namespace AssetsTest
