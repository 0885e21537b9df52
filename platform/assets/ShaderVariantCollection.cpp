/*
 * Runs a collection's variants one by one through a compiler function shared by the whole process,
 * and tallies the outcomes. SkipReason filters out variants that cannot be compiled as written, so
 * the compiler sees only those with a shader and declared keywords.
 */
#include "platform/assets/ShaderVariantCollection.h"

#include <chrono>

#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"

namespace Assets {
namespace {

// Being a local static, it is constructed on first use, so SetCompiler works even during static
// initialisation. An empty function means the default compiler.
ShaderVariantCollection::Compiler& InstalledCompiler() {
    static ShaderVariantCollection::Compiler compiler;
    return compiler;
}

// Why a variant cannot be compiled as written; empty when it can.
std::string SkipReason(const ShaderVariant& variant) {
    // This test must come first, because the loop below dereferences the shader.
    if (!variant.shader) return "names " + variant.shaderAddress + ", which did not load as a Shader";
    for (const auto& keyword : variant.keywords)
        if (!variant.shader->DeclaresKeyword(keyword))
            return "uses the keyword " + keyword + ", which " + variant.shader->Name() + " does not declare";
    return {};
}

void Count(ShaderWarmUpCounts& counts, Engine::ShaderCompileStatus status) {
    // A new status needs a case here, or its variants would be missing from the logged totals.
    switch (status) {
    case Engine::ShaderCompileStatus::Compiled: ++counts.compiled; break;
    case Engine::ShaderCompileStatus::Cached: ++counts.cached; break;
    case Engine::ShaderCompileStatus::Failed: ++counts.failed; break;
    case Engine::ShaderCompileStatus::Unavailable: ++counts.unavailable; break;
    }
}

}  // namespace

ShaderWarmUpCounts ShaderVariantCollection::WarmUp() const {
    const auto started = std::chrono::steady_clock::now();
    const auto& installed = InstalledCompiler();
    // Either branch yields a temporary that the reference keeps alive. The installed compiler is
    // thus copied, and one installed during this run takes effect at the next WarmUp.
    const Compiler& compile = installed ? installed : Compiler(&CompileWithEngine);
    ShaderWarmUpCounts counts;
    for (std::size_t i = 0; i < variants_.size(); ++i) {
        const auto& variant = variants_[i];
        if (auto reason = SkipReason(variant); !reason.empty()) {
            Engine::Log::Warning("[ShaderVariantCollection] " + Address() + ": variant " + std::to_string(i) + " " +
                                 reason + "; skipped");
            ++counts.skipped;
            continue;
        }
        Count(counts, compile(variant));
    }
    // Set even if variants failed or were skipped, but not if the compiler throws. The flag does
    // not stop a later call from going through the variants again.
    warmedUp_ = true;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    Engine::Log::Info("[ShaderVariantCollection] " + Address() + ": " + std::to_string(variants_.size()) +
                      " variants, " + std::to_string(counts.compiled) + " compiled, " + std::to_string(counts.cached) +
                      " cached, " + std::to_string(counts.failed) + " failed, " + std::to_string(counts.unavailable) +
                      " not compiled (no context), " + std::to_string(counts.skipped) + " skipped, in " +
                      std::to_string(ms.count()) + " ms");
    return counts;
}

void ShaderVariantCollection::SetCompiler(Compiler compiler) { InstalledCompiler() = std::move(compiler); }

Engine::ShaderCompileStatus ShaderVariantCollection::CompileWithEngine(const ShaderVariant& variant) {
    // Direct callers do not pass through SkipReason, so a null shader is caught here; undeclared
    // keywords are not.
    if (!variant.shader) throw Engine::ArgumentNullError("variant.shader");
    return Engine::ShaderCompiler::Compile(variant.shader->ProgramSource(), variant.keywords).status;
}

}  // namespace Assets
