#pragma once
// KeyFiles: writes a new Ed25519 key pair for signing manifests: "<dir>/gameres.key" (private,
// PKCS#8 PEM, mode 0600: keep it on the build machine) and "<dir>/gameres.pub" (public, PEM: ship
// it in the built-in package with `gameres install`). Existing key files are never overwritten.

#include <string>

namespace GameRes {

class KeyFiles final {
public:
    static constexpr const char* PrivateKeyName = "gameres.key";
    static constexpr const char* PublicKeyName = "gameres.pub";
    // Throws std::runtime_error naming the path when a key file exists or cannot be written.
    static void Generate(const std::string& dir);
};

}  // namespace GameRes
