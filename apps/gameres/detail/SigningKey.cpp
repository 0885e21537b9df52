#include "apps/gameres/detail/SigningKey.h"

#include <stdexcept>

#include "apps/gameres/detail/ToolFiles.h"
#include "platform/assets/ManifestSignature.h"

namespace GameRes::detail {

namespace {
constexpr uint64_t MaxKeyFileBytes = 64 * 1024;  // a key or trust file is a few hundred bytes
}

SigningKey SigningKey::Read(const std::string& path) {
    SigningKey key;
    key.privatePem = ReadFile(path, MaxKeyFileBytes);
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
    if (text.rfind("-----BEGIN", 0) == 0) return Assets::TrustRoot::FromPublicPem(text, path);
    return Assets::TrustRoot::Parse(text, path);
}

}  // namespace GameRes::detail
