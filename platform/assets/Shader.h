#pragma once
// Shader: a shader asset, known by its name ({"type": "Shader", "name": "Custom/Toon"}).

#include <string>

#include "platform/assets/Asset.h"

namespace Assets {

class Shader final : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::Shader;
    Shader(std::string address, std::string name) : Asset(std::move(address)), name_(std::move(name)) {}

    AssetKind Kind() const override { return StaticKind; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

}  // namespace Assets
