#pragma once
// ManifestSignature: the code base's one home of Ed25519 (OpenSSL EVP): keys, key ids and
// signatures of manifests, version records and key rotation steps.
//
// Key files are PEM: the private key PKCS#8 ("gameres.key", kept off the repository, see
// docs/keys.md), the public key SubjectPublicKeyInfo ("gameres.pub"). Inside the trust formats a
// public key is its 32 raw bytes as 64 lower-case hex digits, and its id is the SHA-256 of those
// bytes (64 hex digits): records name their signer by id. A signature is the 64-byte signature
// as 128 lower-case hex digits; a signature file adds an optional line break.
//
// Verify and VerifyRaw never throw for bad input: any bytes in the signature or key give false
// and a reason.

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
    // The same under a raw public key (64 hex digits).
    static bool VerifyRaw(std::string_view message, std::string_view signatureText, std::string_view publicKeyHex,
                          std::string* reason = nullptr);

    // The raw public key (64 lower-case hex digits) of a PEM public key, or of the pair a PEM
    // private key holds. Throw std::runtime_error when the text is not such an Ed25519 key.
    static std::string PublicKeyFromPem(std::string_view publicPem);
    static std::string PublicKeyOfPrivate(std::string_view privatePem);
    // The id of a raw public key: SHA-256 of its 32 bytes, 64 lower-case hex digits. Throws
    // std::runtime_error unless `publicKeyHex` is 64 hex digits.
    static std::string KeyId(std::string_view publicKeyHex);
    // 32 raw bytes as 64 hex digits: the form trust roots and rotation steps hold.
    static constexpr size_t PublicKeyHexDigits = 64;
};

}  // namespace Assets
