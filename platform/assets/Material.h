#pragma once
// Material: a material asset naming its shader by package address; the shader is loaded with
// the material ({"type": "Material", "name": "Hero", "shader": "Assets/GameRes/shaders/toon.shader"}).
// Shader() is null when the material names no shader or the address does not load as one.

#include <memory>
#include <string>

#include "platform/assets/Asset.h"
#include "platform/assets/Shader.h"

namespace Assets {

class Material final : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::Material;
    Material(std::string address, std::string name, std::string shaderAddress, std::shared_ptr<const Shader> shader)
        : Asset(std::move(address)), name_(std::move(name)), shaderAddress_(std::move(shaderAddress)),
          shader_(std::move(shader)) {}

    AssetKind Kind() const override { return StaticKind; }
    const std::string& Name() const { return name_; }
    const std::string& ShaderAddress() const { return shaderAddress_; }
    const std::shared_ptr<const Shader>& GetShader() const { return shader_; }

private:
    std::string name_;
    std::string shaderAddress_;
    std::shared_ptr<const Shader> shader_;
};

}  // namespace Assets
