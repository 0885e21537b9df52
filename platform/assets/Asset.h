#pragma once
// Asset: the base of every object a package load hands out. Kinds:
//   RawBytesAsset            any file, as its bytes (and as text)
//   Shader                   a shader with its two GLSL ES stage sources and keywords
//   ShaderVariantCollection  a set of shader variants with a warm-up operation
//   Material                 a material naming its shader
//   ShaderPreloadAsset       the shader warm-up list (four lists of references)
// Every kind but raw bytes is stored as a small JSON file with a "type" member (formats in
// platform/assets/README.md). Assets are immutable after load and shared by handles.

#include <cstddef>
#include <string>

namespace Assets {

// Typed asset files are small; a larger one is refused before it is parsed.
constexpr std::size_t MaxTypedAssetFileBytes = 1024 * 1024;

enum class AssetKind { RawBytes, Shader, ShaderVariantCollection, Material, ShaderPreloadAsset };

// "RawBytes", "Shader", ... (the "type" names of the JSON files).
const char* AssetKindName(AssetKind kind);

class Asset {
public:
    virtual ~Asset() = default;
    virtual AssetKind Kind() const = 0;
    // The package address it was loaded from.
    const std::string& Address() const { return address_; }

protected:
    explicit Asset(std::string address) : address_(std::move(address)) {}

private:
    std::string address_;
};

}  // namespace Assets
