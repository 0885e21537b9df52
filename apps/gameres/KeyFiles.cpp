#include "apps/gameres/KeyFiles.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "apps/gameres/detail/SigningKey.h"
#include "apps/gameres/detail/ToolFiles.h"
#include "platform/assets/ManifestSignature.h"

namespace GameRes {

namespace {

// The text of a key file that holds the half of an Ed25519 pair asked for. Anything else is
// refused with the path and the name keygen gives that half, since the usual mistake is the
// other file of the pair.
std::string ReadKeyFile(const std::string& path, bool privateHalf) {
    std::string pem = detail::ReadFile(path);
    if (privateHalf ? Assets::ManifestSignature::IsPrivateKey(pem) : Assets::ManifestSignature::IsPublicKey(pem))
        return pem;
    const std::string wanted = privateHalf ? "private" : "public", other = privateHalf ? "public" : "private";
    const std::string wantedFile = privateHalf ? KeyFiles::PrivateKeyName : KeyFiles::PublicKeyName;
    const std::string otherFile = privateHalf ? KeyFiles::PublicKeyName : KeyFiles::PrivateKeyName;
    throw std::runtime_error(path + ": not an Ed25519 " + wanted + " key (gameres keygen writes " + wantedFile + "; " +
                             otherFile + " is the " + other + " half)");
}

}  // namespace

std::string KeyFiles::Generate(const std::string& dir) {
    namespace fs = std::filesystem;
    const fs::path privatePath = fs::path(dir) / PrivateKeyName;
    const fs::path publicPath = fs::path(dir) / PublicKeyName;
    for (const auto& path : {privatePath, publicPath})
        if (fs::exists(path)) throw std::runtime_error(path.string() + ": already exists (refusing to overwrite a key)");
    fs::create_directories(dir);
    auto pair = Assets::ManifestSignature::GenerateKeyPair();
    // Created, never replaced: of two keygens into one folder, the later one fails instead of
    // replacing a half the earlier one reported. A private key whose public half could not be
    // written is removed (nothing can have used it), so the next keygen is not refused.
    detail::CreateFileAtomic(privatePath.string(), pair.privatePem, 0600);
    try {
        detail::CreateFileAtomic(publicPath.string(), pair.publicPem, 0644);
    } catch (...) {
        std::error_code ec;
        fs::remove(privatePath, ec);
        throw;
    }
    return Assets::ManifestSignature::KeyId(Assets::ManifestSignature::PublicKeyFromPem(pair.publicPem));
}

std::vector<std::string> KeyFiles::WriteTrustRoot(const std::vector<std::string>& publicKeyPaths, const std::string& outPath) {
    std::vector<std::string> keys;
    for (const auto& path : publicKeyPaths) {
        const Assets::TrustRoot root = detail::ReadTrustFile(path);
        for (const auto& key : root.Keys())
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    const Assets::TrustRoot root(keys);
    detail::WriteFileAtomic(outPath, root.ToJson());
    std::vector<std::string> ids;
    for (const auto& key : keys) ids.push_back(Assets::ManifestSignature::KeyId(key));
    return ids;
}

std::string KeyFiles::ReadPrivate(const std::string& path) { return ReadKeyFile(path, true); }

std::string KeyFiles::ReadPublic(const std::string& path) { return ReadKeyFile(path, false); }

}  // namespace GameRes
