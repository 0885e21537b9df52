/*
 * Builds the package trees that the asset tests load, and reads them back. WriteVersion lays out
 * one signed version under a root; WriteBuiltin adds the public key and signs with the shared
 * TestKeys. Both write through WriteText, which creates the folders it needs. The manifest and the
 * version record of one version carry the same number, taken from NextSequence. On the reading
 * side, PrefixRemote turns file names into URLs, WaitFor steps an operation to its end and
 * LoadText gives an asset's content.
 */
#include "tests/assets/TestSupport.h"

#include <stdlib.h>

#include <ctime>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/assets/RawBytesAsset.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/VersionRecord.h"
#include "platform/engine/FrameLoop.h"
#include "tests/support/StepUntil.h"

namespace AssetsTest {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp writes the unique name over the six X's in place, so the pattern must be a writable
    // string and holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "tarmac-assets-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code, remove_all reports a file system failure here instead of throwing out of
    // a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void WriteText(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& c : bytes) c = static_cast<char>(random());
    return bytes;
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

uint64_t NextSequence() {
    // A plain counter without a lock, so call it from one thread at a time. The first value is 1,
    // because records refuse sequence 0.
    static uint64_t last = 0;
    return ++last;
}

std::string SignedRecord(const std::string& package, const std::string& version, uint64_t sequence,
                         const std::string& manifestJson, const std::string& privatePem, std::optional<int64_t> expires,
                         uint64_t rotations) {
    Assets::VersionRecord record;
    record.package = package;
    record.version = version;
    record.sequence = sequence;
    record.issued = std::time(nullptr);
    record.expires = expires;
    record.manifestSha256 = Assets::Sha256::OfBytes(manifestJson);
    record.rotations = rotations;
    // Signing comes after every field is set: a field changed later no longer matches the
    // signature.
    record.Sign(privatePem);
    return record.ToJson();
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
    const uint64_t sequence = NextSequence();
    Assets::PackageManifest manifest(package, version, entries, sequence);
    // The record's hash, the signature and the file on disk must all cover the same bytes, so the
    // text is made once.
    const std::string json = manifest.ToJson();
    WriteText(root / version / Assets::PackageManifest::ManifestFileName(package), json);
    WriteText(root / version / Assets::PackageManifest::SignatureFileName(package),
              Assets::ManifestSignature::Sign(json, privatePem));
    WriteText(root / Assets::VersionRecord::FileName(package), SignedRecord(package, version, sequence, json, privatePem));
    // This file lies beside the version folders, so the next version replaces it while the older
    // folders stay.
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

bool WaitFor(const std::shared_ptr<Engine::AsyncOperation>& op, double seconds) {
    return TestSupport::StepUntil([&] { return op->IsDone(); }, seconds);
}

std::vector<std::string> PrefixRemote::GetRemoteUrls(const std::string& fileName) {
    ++calls;
    std::vector<std::string> out;
    // Version files lie directly under the root, so they get no version folder. The suffix has 8
    // characters; a longer name is required.
    const bool versionFile = fileName.size() > 8 && fileName.ends_with(".version");
    // Each root is a copy, so trimming leaves roots_ as given. With version "v2", the root "x//"
    // and the file "a.bin" give "x/v2/a.bin".
    for (auto root : roots_) {
        while (!root.empty() && root.back() == '/') root.pop_back();
        out.push_back(root + "/" + (version_.empty() || versionFile ? "" : version_ + "/") + fileName);
    }
    return out;
}

}  // namespace AssetsTest
