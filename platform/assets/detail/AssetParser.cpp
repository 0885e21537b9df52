/*
 * Turns the JSON of a typed asset into a Shader, ShaderVariantCollection, Material or
 * ShaderPreloadAsset. ParseTypedAsset reads "type" and picks the branch; the helpers above it
 * extract and limit the fields, and the caller's loader fetches the assets they refer to. A
 * shader's stage sources are mandatory, so a missing one throws, while other references may come
 * back null and are kept as null pointers. Errors raised here start with the asset's address, a
 * prefix that the catch block in ParseTypedAsset relies on.
 */
#include "platform/assets/detail/AssetParser.h"

#include <stdexcept>
#include <vector>

#include "platform/assets/Material.h"
#include "platform/assets/RawBytesAsset.h"
#include "platform/assets/Shader.h"
#include "platform/assets/ShaderPreloadAsset.h"
#include "platform/assets/ShaderVariantCollection.h"
#include "platform/engine/Paths.h"
#include "platform/engine/ShaderVariantSource.h"
#include "platform/text/JsonDocument.h"

namespace Assets::detail {
namespace {

constexpr std::size_t MaxListEntries = 4096;
constexpr std::size_t MaxAddressBytes = 1024;

std::string OptionalString(simdjson::dom::object object, std::string_view key, const std::string& address) {
    auto field = object[key];
    // A missing member and an explicit null both read as an empty string, so callers cannot tell
    // them from "". A value of another type, such as a number, throws below.
    if (field.error() == simdjson::NO_SUCH_FIELD || field.is_null()) return {};
    std::string_view value;
    if (field.get_string().get(value) != simdjson::SUCCESS)
        throw std::runtime_error(address + ": \"" + std::string(key) + "\" must be a string");
    return std::string(value);
}

// The addresses of a reference list; null entries stay as empty addresses.
std::vector<std::string> AddressList(simdjson::dom::object object, std::string_view key, const std::string& address) {
    std::vector<std::string> out;
    auto field = object[key];
    if (field.error() == simdjson::NO_SUCH_FIELD || field.is_null()) return out;
    simdjson::dom::array array;
    if (field.get_array().get(array) != simdjson::SUCCESS)
        throw std::runtime_error(address + ": \"" + std::string(key) + "\" must be an array");
    // Checked before anything is copied: 4096 entries pass, 4097 throw. simdjson reports huge
    // arrays as 0xFFFFFF entries at most, which is still over the limit.
    if (array.size() > MaxListEntries)
        throw std::runtime_error(address + ": \"" + std::string(key) + "\" has more than " +
                                 std::to_string(MaxListEntries) + " entries");
    for (auto item : array) {
        if (item.is_null()) {
            out.emplace_back();
            continue;
        }
        std::string_view value;
        if (item.get_string().get(value) != simdjson::SUCCESS)
            throw std::runtime_error(address + ": \"" + std::string(key) + "\" entries must be strings or null");
        // Copied, because the view points into the parsed document, which ParseTypedAsset drops
        // when it returns.
        out.emplace_back(value);
    }
    return out;
}

std::string RequiredString(simdjson::dom::object object, std::string_view key, const std::string& address,
                           std::size_t maxBytes) {
    auto value = OptionalString(object, key, address);
    // Missing, null and "" all end here, since OptionalString returns an empty string for each.
    // The limit that follows counts bytes, not characters, and is inclusive.
    if (value.empty()) throw std::runtime_error(address + ": \"" + std::string(key) + "\" is required");
    if (value.size() > maxBytes)
        throw std::runtime_error(address + ": \"" + std::string(key) + "\" is longer than " +
                                 std::to_string(maxBytes) + " bytes");
    return value;
}

// A keyword list ("keywords"): GLSL names, at most Shader::MaxKeywords.
std::vector<std::string> KeywordList(simdjson::dom::object object, const std::string& address) {
    auto keywords = AddressList(object, "keywords", address);
    if (keywords.size() > Shader::MaxKeywords)
        throw std::runtime_error(address + ": more than " + std::to_string(Shader::MaxKeywords) + " keywords");
    for (const auto& keyword : keywords)
        if (!Engine::ShaderVariantSource::IsKeyword(keyword))
            throw std::runtime_error(address + ": the keyword \"" + keyword.substr(0, 64) +
                                     "\" is not a GLSL name (letters, digits and _, not starting with GL_ or __)");
    return keywords;
}

// The stage source named by `key`: a package file beside the shader, by path relative to the
// shader's folder.
ShaderStageSource StageSource(simdjson::dom::object root, std::string_view key, const std::string& address,
                        const ReferenceLoader& load) {
    const auto path = RequiredString(root, key, address, Shader::MaxSourcePathBytes);
    // Tested before joining, because the address below is built by plain concatenation, which
    // would leave any ".." in the path as it is.
    if (!Engine::Paths::IsSafeRelative(path))
        throw std::runtime_error(address + ": the " + std::string(key) + " source \"" + path +
                                 "\" must be a relative path inside the shader's folder");
    // Keeps the shader's address up to and including its last slash. For "Shaders/Lit.json" and
    // "Lit.vert", rfind gives 7, the first 8 characters are "Shaders/", and the result is
    // "Shaders/Lit.vert". Without a slash npos + 1 wraps to 0, so the path stands alone.
    const auto sourceAddress = address.substr(0, address.rfind('/') + 1) + path;
    // The cast gives null both for a load that returned nothing and for an asset of another class,
    // so both are reported as not found.
    auto raw = std::dynamic_pointer_cast<const RawBytesAsset>(load(sourceAddress, AssetKind::RawBytes));
    if (!raw) throw std::runtime_error(address + ": the " + std::string(key) + " source " + sourceAddress + " was not found");
    const auto text = raw->Text();
    if (text.size() > Shader::MaxSourceBytes)
        throw std::runtime_error(address + ": the " + std::string(key) + " source " + sourceAddress + " is larger than " +
                                 std::to_string(Shader::MaxSourceBytes) + " bytes");
    // A NUL would cut the source short for any code that reads it as a C string, so it is refused
    // here with the file named.
    if (text.find('\0') != std::string_view::npos)
        throw std::runtime_error(address + ": the " + std::string(key) + " source " + sourceAddress + " contains a NUL byte");
    return {sourceAddress, std::string(text)};
}

std::shared_ptr<const Asset> ParseShader(simdjson::dom::object root, const std::string& address,
                                         const ReferenceLoader& load) {
    // The name and keywords are checked before the stage sources, so a shader file with a bad one
    // fails without loading anything.
    auto name = RequiredString(root, "name", address, Shader::MaxNameBytes);
    auto keywords = KeywordList(root, address);
    auto vertex = StageSource(root, "vertex", address, load);
    auto fragment = StageSource(root, "fragment", address, load);
    return std::make_shared<Shader>(address, std::move(name), std::move(vertex), std::move(fragment),
                                    std::move(keywords));
}

// Each variant's shader is loaded by address; one that does not load stays absent, so the
// warm-up can say which variant it skips.
std::shared_ptr<const Asset> ParseVariantCollection(simdjson::dom::object root, const std::string& address,
                                                    const ReferenceLoader& load) {
    std::vector<ShaderVariant> variants;
    auto field = root["variants"];
    // No "variants" member gives an empty collection. An explicit null is not treated the same
    // way, unlike in AddressList: it fails the array test below and throws.
    if (field.error() == simdjson::NO_SUCH_FIELD) return std::make_shared<ShaderVariantCollection>(address, std::move(variants));
    simdjson::dom::array array;
    if (field.get_array().get(array) != simdjson::SUCCESS)
        throw std::runtime_error(address + ": \"variants\" must be an array");
    if (array.size() > ShaderVariantCollection::MaxVariants)
        throw std::runtime_error(address + ": more than " + std::to_string(ShaderVariantCollection::MaxVariants) +
                                 " variants");
    for (auto item : array) {
        simdjson::dom::object object;
        if (item.get_object().get(object) != simdjson::SUCCESS)
            throw std::runtime_error(address + ": each variant must be an object");
        ShaderVariant variant;
        variant.shaderAddress = RequiredString(object, "shader", address, MaxAddressBytes);
        variant.shader = std::dynamic_pointer_cast<const Shader>(load(variant.shaderAddress, AssetKind::Shader));
        variant.keywords = KeywordList(object, address);
        variants.push_back(std::move(variant));
    }
    return std::make_shared<ShaderVariantCollection>(address, std::move(variants));
}

// Loads each address as a T and returns one entry per address, in the same order. An empty address
// becomes null without calling the loader, and an asset of another class becomes null through the
// cast: {"a", "", "b"} gives three entries with null in the middle.
template <class T>
std::vector<std::shared_ptr<const T>> Resolve(const std::vector<std::string>& addresses, const ReferenceLoader& load) {
    std::vector<std::shared_ptr<const T>> out;
    out.reserve(addresses.size());
    for (const auto& address : addresses)
        out.push_back(address.empty() ? nullptr : std::dynamic_pointer_cast<const T>(load(address, T::StaticKind)));
    return out;
}

}  // namespace

std::shared_ptr<const Asset> ParseTypedAsset(const std::string& address, std::string_view bytes,
                                             const ReferenceLoader& loadReference) {
    if (bytes.size() > MaxTypedAssetFileBytes)
        throw std::runtime_error(address + ": a typed asset file is at most " + std::to_string(MaxTypedAssetFileBytes) +
                                 " bytes");
    // Declared outside the try block so that the last throw can quote it; it is empty there when
    // the file has no "type".
    std::string type;
    try {
        auto doc = Text::JsonDocument::Parse(bytes, false);
        auto root = doc.Object();
        type = OptionalString(root, "type", address);
        if (type == "Shader") return ParseShader(root, address, loadReference);
        if (type == "ShaderVariantCollection") return ParseVariantCollection(root, address, loadReference);
        if (type == "Material") {
            // The shader is optional: no address means no load, and an address that yields no
            // shader is still passed on beside the null pointer.
            auto shaderAddress = OptionalString(root, "shader", address);
            std::shared_ptr<const Shader> shader;
            if (!shaderAddress.empty())
                shader = std::dynamic_pointer_cast<const Shader>(loadReference(shaderAddress, AssetKind::Shader));
            return std::make_shared<Material>(address, OptionalString(root, "name", address), shaderAddress, shader);
        }
        if (type == "ShaderPreloadAsset") {
            // The four lists are read before any reference is loaded, so a malformed one fails
            // without loads. The shaderPaths entries stay plain strings and are not resolved.
            auto collections = AddressList(root, "variantCollections", address);
            auto shaders = AddressList(root, "shaders", address);
            auto paths = AddressList(root, "shaderPaths", address);
            auto materials = AddressList(root, "materials", address);
            return std::make_shared<ShaderPreloadAsset>(address, Resolve<ShaderVariantCollection>(collections, loadReference),
                                                        Resolve<Shader>(shaders, loadReference), std::move(paths),
                                                        Resolve<Material>(materials, loadReference));
        }
    } catch (const std::runtime_error& e) {
        std::string what = e.what();
        // A message that already starts with this address is rethrown unchanged, so the prefix is
        // not doubled. Others, such as a JSON syntax error or a loader's error about a different
        // address, are wrapped: for "a.json", "bad text" becomes "a.json: not a typed asset file:
        // bad text".
        if (what.rfind(address + ":", 0) == 0) throw;
        throw std::runtime_error(address + ": not a typed asset file: " + what);
    }
    throw std::runtime_error(address + ": unknown asset type \"" + type.substr(0, 60) + "\"");
}

}  // namespace Assets::detail
