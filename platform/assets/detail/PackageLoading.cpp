#include "platform/assets/detail/PackageLoading.h"

#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "platform/assets/Sha256.h"
#include "platform/assets/TrustedKeys.h"
#include "platform/assets/VersionFile.h"
#include "platform/assets/detail/VersionRequest.h"
#include "platform/engine/Files.h"

namespace Assets::detail {

using Engine::Files;

namespace {

// "<package>.trust", else the lone public key "<package>.pub" of an app from before trust roots.
std::shared_ptr<const TrustRoot> LoadTrust(const std::string& root, const std::string& name) {
    const std::string trustPath = root + "/" + TrustRoot::FileName(name);
    if (auto trust = Files::ReadIfExists(trustPath, TrustRoot::MaxFileBytes))
        return std::make_shared<const TrustRoot>(TrustRoot::Parse(*trust, trustPath));
    const std::string keyPath = root + "/" + TrustRoot::PublicKeyFileName(name);
    auto key = Files::ReadIfExists(keyPath, MaxKeyBytes);
    if (!key)
        throw std::runtime_error(trustPath + ": the package's trust root is missing (and so is its public key " +
                                 TrustRoot::PublicKeyFileName(name) + ")");
    return std::make_shared<const TrustRoot>(TrustRoot::FromPublicPem(*key, keyPath));
}

}  // namespace

std::shared_ptr<const BuiltinPackage> LoadBuiltin(const std::string& root, const std::string& name) {
    auto builtin = std::make_shared<BuiltinPackage>();
    builtin->root = root;
    builtin->trust = LoadTrust(root, name);

    const std::string versionPath = root + "/" + VersionFile::FileName(name);
    auto versionText = Files::ReadIfExists(versionPath, MaxVersionFileBytes);
    if (!versionText) return builtin;  // an app that ships no resources of this package
    const std::string version = VersionFile::Parse(*versionText, versionPath);
    const std::string manifestPath = root + "/" + version + "/" + PackageManifest::ManifestFileName(name);
    const std::string signaturePath = root + "/" + version + "/" + PackageManifest::SignatureFileName(name);
    auto manifestBytes = Files::ReadIfExists(manifestPath, MaxManifestBytes);
    if (!manifestBytes) throw std::runtime_error(manifestPath + ": the built-in manifest is missing");
    auto signature = Files::ReadIfExists(signaturePath, MaxSignatureBytes);
    if (!signature) throw std::runtime_error(signaturePath + ": the built-in manifest's signature is missing");
    // The built-in package ships with the app, so its own trust root vouches for it; rotations
    // on the CDN do not reach it.
    std::string reason;
    if (!TrustedKeys(*builtin->trust).VerifyAny(*manifestBytes, *signature, &reason))
        throw std::runtime_error(manifestPath + ": signature check failed: " + reason);
    auto manifest = std::make_shared<PackageManifest>(PackageManifest::Parse(*manifestBytes, manifestPath));
    builtin->manifestSha256 = Sha256::OfBytes(*manifestBytes);
    if (manifest->PackageName() != name || manifest->Version() != version)
        throw std::runtime_error(manifestPath + ": the manifest is for " + manifest->PackageName() + " version " +
                                 manifest->Version() + ", expected " + name + " version " + version);
    for (const auto& entry : manifest->Entries())
        builtin->pathByKey.emplace(entry.CacheKey(), root + "/" + version + "/" + entry.fileName);
    builtin->version = version;
    builtin->manifest = std::move(manifest);
    return builtin;
}

namespace {

// The manifest of `request.version` parsed from `bytes`, checked against the verified record
// when there is one (its SHA-256 binds exactly these bytes), else by its detached signature
// under `keys`. Throws with a message naming `source`.
std::shared_ptr<const PackageManifest> CheckManifest(const ManifestRequest& request, const TrustedKeys* keys,
                                                     const std::string& bytes, const std::string& signature,
                                                     const std::string& source) {
    const VersionRecord* record = request.verified ? &request.verified->record : nullptr;
    if (record) {
        const std::string sha256 = Sha256::OfBytes(bytes);
        if (sha256 != record->manifestSha256)
            throw std::runtime_error(source + ": the manifest is not the one the version record names (SHA-256 " + sha256 +
                                     ", the record has " + record->manifestSha256 + ")");
    } else {
        std::string reason;
        if (!keys->VerifyAny(bytes, signature, &reason))
            throw std::runtime_error(source + ": signature check failed: " + reason);
    }
    auto manifest = std::make_shared<PackageManifest>(PackageManifest::Parse(bytes, source));
    if (manifest->PackageName() != request.name || manifest->Version() != request.version)
        throw std::runtime_error(source + ": the manifest is for " + manifest->PackageName() + " version " +
                                 manifest->Version() + ", expected " + request.name + " version " + request.version);
    if (record && manifest->Sequence() > record->sequence)
        throw std::runtime_error(source + ": the manifest was built with sequence " + std::to_string(manifest->Sequence()) +
                                 ", after the version record's " + std::to_string(record->sequence));
    return manifest;
}

}  // namespace

namespace {

// The cached copy when it still checks out; a copy that does not is dropped, to be fetched again.
std::shared_ptr<const PackageManifest> FromCache(const ManifestRequest& request, const TrustedKeys* keys) {
    const std::string dir = request.cache->ManifestDir(request.version);
    const std::string manifestPath = dir + "/" + PackageManifest::ManifestFileName(request.name);
    const std::string signaturePath = dir + "/" + PackageManifest::SignatureFileName(request.name);
    try {
        auto bytes = Files::ReadIfExists(manifestPath, MaxManifestBytes);
        auto signature = Files::ReadIfExists(signaturePath, MaxSignatureBytes);
        if (bytes && signature) return CheckManifest(request, keys, *bytes, *signature, manifestPath);
    } catch (const std::exception&) {
        ::unlink(manifestPath.c_str());
        ::unlink(signaturePath.c_str());
    }
    return nullptr;
}

// Downloads the manifest and its signature, checks them and keeps them in the cache.
std::shared_ptr<const PackageManifest> Download(const ManifestRequest& request, const TrustedKeys* keys) {
    const std::string manifestName = PackageManifest::ManifestFileName(request.name);
    const std::string signatureName = PackageManifest::SignatureFileName(request.name);
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    auto signature = FetchFirst(request.signatureUrls, MaxSignatureBytes, request.timeoutSeconds, request.transfer);
    if (!signature.ok) throw std::runtime_error("cannot download " + signatureName + ": " + signature.error);
    double remaining = 0;
    if (request.timeoutSeconds > 0) {
        remaining = request.timeoutSeconds - std::chrono::duration<double>(Clock::now() - started).count();
        if (remaining <= 0) throw std::runtime_error("cannot download " + manifestName + ": timed out");
    }
    auto manifest = FetchFirst(request.manifestUrls, MaxManifestBytes, remaining, request.transfer);
    if (!manifest.ok) throw std::runtime_error("cannot download " + manifestName + ": " + manifest.error);
    auto checked = CheckManifest(request, keys, manifest.body, signature.body, manifest.url);
    // Only a manifest that verified is kept. The signature goes first: a crash between the two
    // writes leaves a pair that fails verification and is fetched again.
    const std::string dir = request.cache->ManifestDir(request.version);
    Files::WriteAtomic(dir + "/" + signatureName, signature.body, request.cacheDurability);
    Files::WriteAtomic(dir + "/" + manifestName, manifest.body, request.cacheDurability);
    return checked;
}

// The keys a manifest loaded without a version record must be signed by: the trust root as the
// rotations the device accepted left it (host mode), or the trust root alone (offline mode).
std::shared_ptr<const TrustedKeys> KeysWithoutRecord(const ManifestRequest& request) {
    const TrustRoot& root = *request.builtin->trust;
    if (request.freshnessPath.empty()) return std::make_shared<const TrustedKeys>(root);
    return LoadAccepted(root, request.freshnessPath, request.name).keys;
}

}  // namespace

std::shared_ptr<const PackageManifest> LoadManifest(const ManifestRequest& request) {
    const VersionRecord* record = request.verified ? &request.verified->record : nullptr;
    const auto keys = record ? nullptr : KeysWithoutRecord(request);
    std::shared_ptr<const PackageManifest> manifest;
    // 1. The cache. 2. The built-in package (verified at initialisation). 3. The network.
    if (request.cache) manifest = FromCache(request, keys.get());
    const bool builtinMatches = request.builtin->version == request.version &&
                                (!record || request.builtin->manifestSha256 == record->manifestSha256);
    if (!manifest && builtinMatches) manifest = request.builtin->manifest;
    if (!manifest && !request.cache)
        throw std::runtime_error("version " + request.version + " of " + request.name + " is not in the built-in package (" +
                                 request.builtin->root + ") and offline play mode cannot download it");
    if (!manifest) manifest = Download(request, keys.get());
    // Only now, with the version's manifest verified, does its record become the one to beat.
    if (request.verified) {
        try {
            RecordAccepted(request.freshnessPath, *request.verified);
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("cannot record the accepted version record: ") + e.what());
        }
    }
    return manifest;
}

}  // namespace Assets::detail
