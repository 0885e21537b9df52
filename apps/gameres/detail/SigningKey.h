#pragma once
// The keys the tool handles: a private signing key read from its file (with the public key and id
// it holds), and the trust files a team keeps beside its app (a PEM public key or a trust root).
// Internal to apps/gameres. The private key's text is never printed or written anywhere.

#include <string>

#include "platform/assets/TrustRoot.h"

namespace GameRes::detail {

struct SigningKey {
    std::string privatePem;
    std::string publicKey;  // raw, 64 hex digits
    std::string id;         // Assets::ManifestSignature::KeyId of publicKey

    // Throws std::runtime_error naming the path when it is not an Ed25519 private key file.
    static SigningKey Read(const std::string& path);
};

// The keys of a trust file: a PEM public key ("gameres.pub") or a trust root ("GameRes.trust").
// Throws std::runtime_error naming the path.
Assets::TrustRoot ReadTrustFile(const std::string& path);

}  // namespace GameRes::detail
