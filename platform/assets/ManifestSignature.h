#pragma once
// ManifestSignature: Ed25519 keys and detached signatures of manifests (OpenSSL EVP).
//
// Keys are PEM files: the private key PKCS#8 ("gameres.key", kept by the build machine), the
// public key SubjectPublicKeyInfo ("<package>.pub" in the built-in package). A signature file
// holds the 64-byte signature as 128 lower-case hex digits and an optional line break.
//
// Verify never throws for bad input: any bytes in the signature or key give false and a reason.

#include <string>
#include <string_view>

namespace Assets {

class ManifestSignature final {
public:
    struct KeyPair {
        std::string privatePem;
        std::string publicPem;
    };
    static KeyPair GenerateKeyPair();
    // The signature file text of `message`. Throws std::runtime_error for a bad private key.
    static std::string Sign(std::string_view message, std::string_view privatePem);
    // True when the PEM text is an Ed25519 key of that half of a pair; never throws.
    static bool IsPrivateKey(std::string_view pem);
    static bool IsPublicKey(std::string_view pem);
    // True when `signatureText` is a valid signature of `message` under `publicPem`. On false,
    // `reason` (when given) says why: bad key, malformed signature file, or mismatch.
    static bool Verify(std::string_view message, std::string_view signatureText, std::string_view publicPem,
                       std::string* reason = nullptr);
};

}  // namespace Assets
