// A shader asset file with its stage sources from any bytes: the file's JSON up to the first NUL,
// the rest as the text of every source it names. A shader that loads then gives the variant
// text of each keyword alone and of all of them, which must carry each define.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/assets/RawBytesAsset.h"
#include "platform/assets/Shader.h"
#include "platform/assets/detail/AssetParser.h"
#include "platform/engine/ShaderVariantSource.h"

namespace {

void RequireDefine(const std::string& text, const std::string& keyword) {
    if (text.find("#define " + keyword + "\n") == std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\0');
    const std::string_view file = input.substr(0, split);
    const std::string source = split == std::string_view::npos ? std::string() : std::string(input.substr(split + 1));
    std::shared_ptr<const Assets::Asset> asset;
    try {
        asset = Assets::detail::ParseTypedAsset(
            "Assets/GameRes/shaders/fuzz.shader", file, [&source](const std::string& address, Assets::AssetKind kind) {
                if (kind != Assets::AssetKind::RawBytes) return std::shared_ptr<const Assets::Asset>();
                return std::shared_ptr<const Assets::Asset>(std::make_shared<Assets::RawBytesAsset>(
                    address, std::vector<unsigned char>(source.begin(), source.end())));
            });
    } catch (const std::runtime_error&) {
        return 0;
    }
    auto shader = std::dynamic_pointer_cast<const Assets::Shader>(asset);
    if (!shader) return 0;
    for (const auto& keyword : shader->Keywords())
        RequireDefine(Engine::ShaderVariantSource::Build(shader->VertexSource(), {keyword}), keyword);
    const auto all = Engine::ShaderVariantSource::KeywordSet(shader->Keywords());
    const auto text = Engine::ShaderVariantSource::Build(shader->FragmentSource(), all);
    for (const auto& keyword : all) RequireDefine(text, keyword);
    return 0;
}
