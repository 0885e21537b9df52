#pragma once
// KeyFiles: writes a new Ed25519 key pair for signing manifests: "<dir>/gameres.key" (private,
// PKCS#8 PEM, mode 0600: keep it on the build machine) and "<dir>/gameres.pub" (public, PEM: ship
// it in the built-in package with `gameres install`). Existing key files are never overwritten.
//
// The commands read the keys they are given through ReadPrivate and ReadPublic, so that a key of
// the wrong half (`--key gameres.pub`), another kind of key or any other file is refused at once
// with its path, before any work is done.

#include <string>

namespace GameRes {

class KeyFiles final {
public:
    static constexpr const char* PrivateKeyName = "gameres.key";
    static constexpr const char* PublicKeyName = "gameres.pub";
    // Throws std::runtime_error naming the path when a key file exists or cannot be written.
    static void Generate(const std::string& dir);
    // The PEM text of an Ed25519 private or public key file. Throws std::runtime_error naming the
    // path when the file is absent, unreadable or holds anything else.
    static std::string ReadPrivate(const std::string& path);
    static std::string ReadPublic(const std::string& path);
};

}  // namespace GameRes
