#pragma once
// ShaderPreloadAsset: the shader warm-up list produced by the resource build. Four lists, in
// this order, all empty in a new asset:
//   variantCollections  shader variant collections to compile (WarmUp)
//   shaders             shaders referenced so that they load with the list
//   shaderPaths         package addresses of further shaders to load and hold (plain text)
//   materials           materials referenced so that they load with the list
//
// In the file the three reference lists hold package addresses (or null); loading the list loads
// every referenced asset. A reference that is null, missing from the package or of another kind
// stays in its list as an absent (null) entry, so the counts are those of the file.
//
//   {"type": "ShaderPreloadAsset",
//    "variantCollections": ["Assets/GameRes/shaders/all.shadervariants.json"],
//    "shaders": ["Assets/GameRes/shaders/toon.shader.json", null],
//    "shaderPaths": ["Assets/GameRes/shaders/extra.shader.json"],
//    "materials": []}

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/assets/Material.h"
#include "platform/assets/Shader.h"
#include "platform/assets/ShaderVariantCollection.h"

namespace Assets {

class ShaderPreloadAsset final : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::ShaderPreloadAsset;

    explicit ShaderPreloadAsset(std::string address) : Asset(std::move(address)) {}
    ShaderPreloadAsset(std::string address, std::vector<std::shared_ptr<const ShaderVariantCollection>> variantCollections,
                       std::vector<std::shared_ptr<const Shader>> shaders, std::vector<std::string> shaderPaths,
                       std::vector<std::shared_ptr<const Material>> materials)
        : Asset(std::move(address)), variantCollections_(std::move(variantCollections)), shaders_(std::move(shaders)),
          shaderPaths_(std::move(shaderPaths)), materials_(std::move(materials)) {}

    AssetKind Kind() const override { return StaticKind; }
    const std::vector<std::shared_ptr<const ShaderVariantCollection>>& VariantCollections() const {
        return variantCollections_;
    }
    const std::vector<std::shared_ptr<const Shader>>& Shaders() const { return shaders_; }
    const std::vector<std::string>& ShaderPaths() const { return shaderPaths_; }
    const std::vector<std::shared_ptr<const Material>>& Materials() const { return materials_; }

    // Compiles every variant of each present collection; absent entries are skipped.
    void WarmUp() const;

private:
    std::vector<std::shared_ptr<const ShaderVariantCollection>> variantCollections_;
    std::vector<std::shared_ptr<const Shader>> shaders_;
    std::vector<std::string> shaderPaths_;
    std::vector<std::shared_ptr<const Material>> materials_;
};

}  // namespace Assets
