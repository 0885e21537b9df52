#pragma once
// ShaderVariantCollection: a named set of shader variants (shader name plus keywords) that the
// engine compiles ahead of first use with WarmUp().
//
// Compilation goes through a replaceable compiler function (the platform's renderer installs
// one; the default compiles nothing). WarmUp is synchronous and main-thread only.
//
//   {"type": "ShaderVariantCollection",
//    "variants": [{"shader": "Custom/Toon", "keywords": ["FOG_ON"]}]}

#include <functional>
#include <string>
#include <vector>

#include "platform/assets/Asset.h"

namespace Assets {

struct ShaderVariant {
    std::string shader;
    std::vector<std::string> keywords;
};

class ShaderVariantCollection final : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::ShaderVariantCollection;
    using Compiler = std::function<void(const ShaderVariant&)>;

    ShaderVariantCollection(std::string address, std::vector<ShaderVariant> variants)
        : Asset(std::move(address)), variants_(std::move(variants)) {}

    AssetKind Kind() const override { return StaticKind; }
    const std::vector<ShaderVariant>& Variants() const { return variants_; }

    // Compiles every variant now, in order, through the installed compiler.
    void WarmUp() const;
    // True once WarmUp has run on this collection.
    bool IsWarmedUp() const { return warmedUp_; }

    // Installs the compiler (none: back to the default, which compiles nothing).
    static void SetCompiler(Compiler compiler);

private:
    std::vector<ShaderVariant> variants_;
    mutable bool warmedUp_ = false;
};

}  // namespace Assets
