#pragma once
// KeyFiles: the key files of a package's publisher.
//
// Generate writes a new Ed25519 key pair: "<dir>/gameres.key" (private, PKCS#8 PEM, mode 0600:
// keep it on the signing machine or in the CI's secret store, never in a repository, see
// docs/keys.md) and "<dir>/gameres.pub" (public, PEM). Existing key files are never overwritten.
// WriteTrustRoot writes an app's trust root from one or more public keys (`gameres trust`), the
// file `gameres install` puts into the built-in package.
//
// The commands read the keys they are given through ReadPrivate and ReadPublic, so that a key of
// the wrong half (`--key gameres.pub`), another kind of key or any other file is refused at once
// with its path, before any work is done.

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
    // The PEM text of an Ed25519 private or public key file. Throws std::runtime_error naming the
    // path when the file is absent, unreadable or holds anything else.
    static std::string ReadPrivate(const std::string& path);
    static std::string ReadPublic(const std::string& path);
};

}  // namespace GameRes
