#include "platform/assets/detail/AssetParser.h"

#include <stdexcept>
#include <vector>

#include "platform/assets/Material.h"
#include "platform/assets/Shader.h"
#include "platform/assets/ShaderPreloadAsset.h"
#include "platform/assets/ShaderVariantCollection.h"
#include "platform/text/JsonDocument.h"

namespace Assets::detail {
namespace {

std::string OptionalString(simdjson::dom::object object, std::string_view key, const std::string& address) {
    auto field = object[key];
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
    for (auto item : array) {
        if (item.is_null()) {
            out.emplace_back();
            continue;
        }
        std::string_view value;
        if (item.get_string().get(value) != simdjson::SUCCESS)
            throw std::runtime_error(address + ": \"" + std::string(key) + "\" entries must be strings or null");
        out.emplace_back(value);
    }
    return out;
}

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
    std::string type;
    try {
        auto doc = Text::JsonDocument::Parse(bytes, false);
        auto root = doc.Object();
        type = OptionalString(root, "type", address);
        if (type == "Shader") return std::make_shared<Shader>(address, OptionalString(root, "name", address));
        if (type == "ShaderVariantCollection") {
            std::vector<ShaderVariant> variants;
            auto field = root["variants"];
            if (field.error() != simdjson::NO_SUCH_FIELD) {
                simdjson::dom::array array;
                if (field.get_array().get(array) != simdjson::SUCCESS)
                    throw std::runtime_error(address + ": \"variants\" must be an array");
                for (auto item : array) {
                    simdjson::dom::object variant;
                    if (item.get_object().get(variant) != simdjson::SUCCESS)
                        throw std::runtime_error(address + ": each variant must be an object");
                    ShaderVariant v;
                    v.shader = OptionalString(variant, "shader", address);
                    for (auto& keyword : AddressList(variant, "keywords", address)) v.keywords.push_back(keyword);
                    variants.push_back(std::move(v));
                }
            }
            return std::make_shared<ShaderVariantCollection>(address, std::move(variants));
        }
        if (type == "Material") {
            auto shaderAddress = OptionalString(root, "shader", address);
            std::shared_ptr<const Shader> shader;
            if (!shaderAddress.empty())
                shader = std::dynamic_pointer_cast<const Shader>(loadReference(shaderAddress, AssetKind::Shader));
            return std::make_shared<Material>(address, OptionalString(root, "name", address), shaderAddress, shader);
        }
        if (type == "ShaderPreloadAsset") {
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
        if (what.rfind(address + ":", 0) == 0) throw;
        throw std::runtime_error(address + ": not a typed asset file: " + what);
    }
    throw std::runtime_error(address + ": unknown asset type \"" + type.substr(0, 60) + "\"");
}

}  // namespace Assets::detail
