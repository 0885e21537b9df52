#include "platform/assets/ShaderVariantCollection.h"

namespace Assets {
namespace {

ShaderVariantCollection::Compiler& InstalledCompiler() {
    static ShaderVariantCollection::Compiler compiler;
    return compiler;
}

}  // namespace

void ShaderVariantCollection::WarmUp() const {
    const auto& compiler = InstalledCompiler();
    if (compiler)
        for (const auto& variant : variants_) compiler(variant);
    warmedUp_ = true;
}

void ShaderVariantCollection::SetCompiler(Compiler compiler) { InstalledCompiler() = std::move(compiler); }

}  // namespace Assets
