#pragma once
// KeyFiles: the key files of a package's publisher.
//
// Generate writes a new Ed25519 key pair: "<dir>/gameres.key" (private, PKCS#8 PEM, mode 0600:
// keep it on the signing machine or in the CI's secret store, never in a repository, see
// docs/keys.md) and "<dir>/gameres.pub" (public, PEM). Existing key files are never overwritten.
// WriteTrustRoot writes an app's trust root from one or more public keys (`gameres trust`), the
// file `gameres install` puts into the built-in package.

#include <string>
#include <vector>

namespace GameRes {

class KeyFiles final {
public:
    static constexpr const char* PrivateKeyName = "gameres.key";
    static constexpr const char* PublicKeyName = "gameres.pub";
    // The new key's id. Throws std::runtime_error naming the path when a key file exists or
    // cannot be written.
    static std::string Generate(const std::string& dir);
    // Writes the trust root of the keys in `publicKeyPaths` (PEM public keys or trust root files)
    // to `outPath` atomically; returns the key ids. Throws std::runtime_error naming the file.
    static std::vector<std::string> WriteTrustRoot(const std::vector<std::string>& publicKeyPaths, const std::string& outPath);
};

}  // namespace GameRes
