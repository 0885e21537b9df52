#include "apps/gameres/detail/SigningKey.h"

#include <stdexcept>

#include "apps/gameres/KeyFiles.h"
#include "apps/gameres/detail/ToolFiles.h"
#include "platform/assets/ManifestSignature.h"

namespace GameRes::detail {

namespace {
constexpr uint64_t MaxKeyFileBytes = 64 * 1024;  // a key or trust file is a few hundred bytes
}

SigningKey SigningKey::Read(const std::string& path) {
    SigningKey key;
    key.privatePem = KeyFiles::ReadPrivate(path);
    try {
        key.publicKey = Assets::ManifestSignature::PublicKeyOfPrivate(key.privatePem);
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    key.id = Assets::ManifestSignature::KeyId(key.publicKey);
    return key;
}

Assets::TrustRoot ReadTrustFile(const std::string& path) {
    const std::string text = ReadFile(path, MaxKeyFileBytes);
    // A trust root is a JSON object; anything else must be a PEM public key, and the usual mistake
    // is the private half of the pair, which ReadPublic names.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] != '{')
        return Assets::TrustRoot::FromPublicPem(KeyFiles::ReadPublic(path), path);
    return Assets::TrustRoot::Parse(text, path);
}

}  // namespace GameRes::detail
