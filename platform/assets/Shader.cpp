/*
 * Looks up a shader's keywords and loads a shader file through the general asset parser, with a
 * caller's reader standing in for the package.
 */
#include "platform/assets/Shader.h"

#include <algorithm>
#include <stdexcept>

#include "platform/assets/RawBytesAsset.h"
#include "platform/assets/detail/AssetParser.h"

namespace Assets {

bool Shader::DeclaresKeyword(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

std::shared_ptr<const Shader> Shader::FromFile(const std::string& address, std::string_view bytes,
                                               const FileReader& readFile) {
    // The file's own references are its sources, read as raw bytes; it can name nothing else.
    auto asset = detail::ParseTypedAsset(address, bytes, [&readFile](const std::string& ref, AssetKind kind) {
        // A null result tells the parser that the reference is absent, both for another kind and
        // for a file the reader does not find.
        if (kind != AssetKind::RawBytes) return std::shared_ptr<const Asset>();
        auto text = readFile(ref);
        if (!text) return std::shared_ptr<const Asset>();
        return std::shared_ptr<const Asset>(
            std::make_shared<RawBytesAsset>(ref, std::vector<unsigned char>(text->begin(), text->end())));
    });
    // The parser builds whatever kind the file declares, so a well-formed asset of another type is
    // turned away here.
    auto shader = std::dynamic_pointer_cast<const Shader>(asset);
    if (!shader) throw std::runtime_error(address + ": not a Shader (its \"type\" is " + AssetKindName(asset->Kind()) + ")");
    return shader;
}

}  // namespace Assets
