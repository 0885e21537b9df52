#pragma once
// ShaderVariantCollection: a set of shader variants (a Shader plus a set of its keywords) that
// the engine compiles ahead of first use with WarmUp().
//
//   {"type": "ShaderVariantCollection",
//    "variants": [{"shader": "Assets/GameRes/shaders/Lit.shader", "keywords": []},
//                 {"shader": "Assets/GameRes/shaders/Lit.shader", "keywords": ["FOG_ON"]}]}
//
// A variant names its shader by package address; the shader (with its sources) loads with the
// collection. A variant whose shader does not load, or that uses a keyword its shader does not
// declare, is skipped with a warning: compiling it would give the wrong program.
//
// Compilation goes through a replaceable compiler function. The default is the engine's
// Engine::ShaderCompiler (an offscreen OpenGL ES context); a host with a renderer of its own
// installs another with SetCompiler and may wrap CompileWithEngine. WarmUp logs one line per
// collection with what it did ("[ShaderVariantCollection] <address>: 3 variants, 3 compiled, ...").
//
// Limits: at most MaxVariants variants; keywords are GLSL names, at most Shader::MaxKeywords a
// variant. Main thread only; WarmUp is synchronous and blocks the frame it runs in.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/assets/Shader.h"
#include "platform/engine/ShaderCompiler.h"

namespace Assets {

struct ShaderVariant {
    std::string shaderAddress;            // as written in the collection
    std::shared_ptr<const Shader> shader;  // null when the address does not load as a Shader
    std::vector<std::string> keywords;
};

// What one WarmUp did with the collection's variants.
struct ShaderWarmUpCounts {
    int compiled = 0;     // compiled and linked now
    int cached = 0;       // compiled earlier (the same shader and keyword set)
    int failed = 0;       // did not compile or link (the compiler logged why)
    int unavailable = 0;  // not compiled: no context to compile on
    int skipped = 0;      // shader absent or keyword undeclared (logged here)
};

class ShaderVariantCollection final : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::ShaderVariantCollection;
    static constexpr std::size_t MaxVariants = 4096;
    // Compiles one variant (its shader is present and declares its keywords).
    using Compiler = std::function<Engine::ShaderCompileStatus(const ShaderVariant&)>;

    ShaderVariantCollection(std::string address, std::vector<ShaderVariant> variants)
        : Asset(std::move(address)), variants_(std::move(variants)) {}

    AssetKind Kind() const override { return StaticKind; }
    const std::vector<ShaderVariant>& Variants() const { return variants_; }

    // Compiles every variant now, in order, through the installed compiler.
    ShaderWarmUpCounts WarmUp() const;
    // True once WarmUp has run on this collection.
    bool IsWarmedUp() const { return warmedUp_; }

    // Installs the compiler (none: back to CompileWithEngine).
    static void SetCompiler(Compiler compiler);
    // The default compiler: the variant's program through Engine::ShaderCompiler.
    static Engine::ShaderCompileStatus CompileWithEngine(const ShaderVariant& variant);

private:
    std::vector<ShaderVariant> variants_;
    mutable bool warmedUp_ = false;
};

}  // namespace Assets
