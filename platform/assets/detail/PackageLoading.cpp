/*
 * Produces manifests whose signature and identity have been checked. LoadBuiltin comes first: its
 * result carries the public key that LoadManifest later needs for cached and downloaded copies,
 * and the shipped manifest that LoadManifest can hand back without another read. Both verify the
 * signature over the raw manifest bytes, then parse them, then compare name and version, so
 * unverified manifest bytes do not reach the parser. Failures leave as exceptions, except that a
 * bad cached copy is deleted and the next source is tried.
 */
#include "platform/assets/detail/PackageLoading.h"

#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "platform/assets/ManifestSignature.h"
#include "platform/assets/VersionFile.h"
#include "platform/engine/Files.h"

namespace Assets::detail {

using Engine::Files;

std::shared_ptr<const BuiltinPackage> LoadBuiltin(const std::string& root, const std::string& name) {
    auto builtin = std::make_shared<BuiltinPackage>();
    builtin->root = root;
    const std::string keyPath = root + "/" + name + ".pub";
    // Read before the version file, so the key is required even when the app ships no resources:
    // downloaded manifests are checked with it.
    auto key = Files::ReadIfExists(keyPath, MaxKeyBytes);
    if (!key) throw std::runtime_error(keyPath + ": the package's public key is missing");
    builtin->publicKey = std::move(*key);

    const std::string versionPath = root + "/" + VersionFile::FileName(name);
    auto versionText = Files::ReadIfExists(versionPath, MaxVersionFileBytes);
    // The result then has a key but an empty version and a null manifest. An empty optional equals
    // no requested version, so LoadManifest passes over the built-in source.
    if (!versionText) return builtin;  // an app that ships no resources of this package
    const std::string version = VersionFile::Parse(*versionText, versionPath);
    const std::string manifestPath = root + "/" + version + "/" + PackageManifest::ManifestFileName(name);
    const std::string signaturePath = root + "/" + version + "/" + PackageManifest::SignatureFileName(name);
    auto manifestBytes = Files::ReadIfExists(manifestPath, MaxManifestBytes);
    if (!manifestBytes) throw std::runtime_error(manifestPath + ": the built-in manifest is missing");
    auto signature = Files::ReadIfExists(signaturePath, MaxSignatureBytes);
    if (!signature) throw std::runtime_error(signaturePath + ": the built-in manifest's signature is missing");
    std::string reason;
    if (!ManifestSignature::Verify(*manifestBytes, *signature, builtin->publicKey, &reason))
        throw std::runtime_error(manifestPath + ": signature check failed: " + reason);
    auto manifest = std::make_shared<PackageManifest>(PackageManifest::Parse(*manifestBytes, manifestPath));
    // A signature shows who signed the manifest, not which one it is: a correctly signed manifest
    // of another version put in this folder passes Verify and is stopped here.
    if (manifest->PackageName() != name || manifest->Version() != version)
        throw std::runtime_error(manifestPath + ": the manifest is for " + manifest->PackageName() + " version " +
                                 manifest->Version() + ", expected " + name + " version " + version);
    // With root "r", version "1.2" and file name "a.bin" the path is "r/1.2/a.bin". When two
    // entries share a cache key, emplace keeps the first path.
    for (const auto& entry : manifest->Entries())
        builtin->pathByKey.emplace(entry.CacheKey(), root + "/" + version + "/" + entry.fileName);
    // Set together with the manifest: LoadManifest returns the manifest on a version match without
    // testing it for null.
    builtin->version = version;
    builtin->manifest = std::move(manifest);
    return builtin;
}

namespace {

// Checks a manifest's signature and identity; returns it, or throws with a message naming `source`.
std::shared_ptr<const PackageManifest> CheckManifest(const ManifestRequest& request, const std::string& bytes,
                                                     const std::string& signature, const std::string& source) {
    std::string reason;
    if (!ManifestSignature::Verify(bytes, signature, request.builtin->publicKey, &reason))
        throw std::runtime_error(source + ": signature check failed: " + reason);
    auto manifest = std::make_shared<PackageManifest>(PackageManifest::Parse(bytes, source));
    if (manifest->PackageName() != request.name || manifest->Version() != request.version)
        throw std::runtime_error(source + ": the manifest is for " + manifest->PackageName() + " version " +
                                 manifest->Version() + ", expected " + request.name + " version " + request.version);
    return manifest;
}

}  // namespace

// request.builtin must be set even for a version that was not shipped, because CheckManifest takes
// the public key from it.
std::shared_ptr<const PackageManifest> LoadManifest(const ManifestRequest& request) {
    const std::string manifestName = PackageManifest::ManifestFileName(request.name);
    const std::string signatureName = PackageManifest::SignatureFileName(request.name);
    // 1. The cache. A copy that no longer verifies is dropped and fetched again.
    if (request.cache) {
        const std::string dir = request.cache->ManifestDir(request.version);
        const std::string manifestPath = dir + "/" + manifestName;
        const std::string signaturePath = dir + "/" + signatureName;
        try {
            auto bytes = Files::ReadIfExists(manifestPath, MaxManifestBytes);
            auto signature = Files::ReadIfExists(signaturePath, MaxSignatureBytes);
            // If one of the two files is missing, nothing is deleted and the search goes on. The
            // unlinks below run when a read or a check throws, and remove both files since neither
            // is of use without its partner.
            if (bytes && signature) return CheckManifest(request, *bytes, *signature, manifestPath);
        } catch (const std::exception&) {
            ::unlink(manifestPath.c_str());
            ::unlink(signaturePath.c_str());
        }
    }
    // 2. The built-in package (verified at initialisation).
    if (request.builtin->version == request.version) return request.builtin->manifest;
    // 3. The network.
    if (!request.cache)
        throw std::runtime_error("version " + request.version + " of " + request.name + " is not in the built-in package (" +
                                 request.builtin->root + ") and offline play mode cannot download it");
    using Clock = std::chrono::steady_clock;
    // The two downloads share one time budget: with a timeout of 30 s and a signature that took
    // 12.5 s, the manifest gets 17.5 s.
    const auto started = Clock::now();
    auto signature = FetchFirst(request.signatureUrls, MaxSignatureBytes, request.timeoutSeconds, request.transfer);
    if (!signature.ok) throw std::runtime_error("cannot download " + signatureName + ": " + signature.error);
    // Stays 0 when the request sets no timeout. A budget that is used up must therefore throw
    // below, as passing on 0 would look like a request without one.
    double remaining = 0;
    if (request.timeoutSeconds > 0) {
        remaining = request.timeoutSeconds - std::chrono::duration<double>(Clock::now() - started).count();
        if (remaining <= 0) throw std::runtime_error("cannot download " + manifestName + ": timed out");
    }
    // Fetched after the small signature, so a version whose signature cannot be had fails before a
    // transfer of up to 256 MiB begins.
    auto manifest = FetchFirst(request.manifestUrls, MaxManifestBytes, remaining, request.transfer);
    if (!manifest.ok) throw std::runtime_error("cannot download " + manifestName + ": " + manifest.error);
    // Signature and manifest are fetched separately and may come from different addresses; a pair
    // that does not match fails here, before anything is written to the cache.
    auto checked = CheckManifest(request, manifest.body, signature.body, manifest.url);
    // Only a manifest that verified is kept. The signature goes first: a crash between the two
    // writes leaves a pair that fails verification and is fetched again.
    const std::string dir = request.cache->ManifestDir(request.version);
    Files::WriteAtomic(dir + "/" + signatureName, signature.body, request.cacheDurability);
    Files::WriteAtomic(dir + "/" + manifestName, manifest.body, request.cacheDurability);
    return checked;
}

}  // namespace Assets::detail
