#include "apps/gameres/KeyFiles.h"

#include <filesystem>
#include <stdexcept>

#include "apps/gameres/detail/ToolFiles.h"
#include "platform/assets/ManifestSignature.h"

namespace GameRes {

void KeyFiles::Generate(const std::string& dir) {
    namespace fs = std::filesystem;
    const fs::path privatePath = fs::path(dir) / PrivateKeyName;
    const fs::path publicPath = fs::path(dir) / PublicKeyName;
    for (const auto& path : {privatePath, publicPath})
        if (fs::exists(path)) throw std::runtime_error(path.string() + ": already exists (refusing to overwrite a key)");
    fs::create_directories(dir);
    auto pair = Assets::ManifestSignature::GenerateKeyPair();
    detail::WriteFileAtomic(privatePath.string(), pair.privatePem, 0600);
    detail::WriteFileAtomic(publicPath.string(), pair.publicPem, 0644);
}

}  // namespace GameRes
