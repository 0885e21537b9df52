/*
 * Turns an asset kind into a string literal, so the returned pointer stays valid for the whole run
 * and is never freed.
 */
#include "platform/assets/Asset.h"

namespace Assets {

const char* AssetKindName(AssetKind kind) {
    switch (kind) {
    case AssetKind::RawBytes: return "RawBytes";
    case AssetKind::Shader: return "Shader";
    case AssetKind::ShaderVariantCollection: return "ShaderVariantCollection";
    case AssetKind::Material: return "Material";
    case AssetKind::ShaderPreloadAsset: return "ShaderPreloadAsset";
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return "RawBytes";
}

}  // namespace Assets
