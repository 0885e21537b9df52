/*
 * Routes text reads through two replaceable loader slots, one for single paths and one for
 * folders. The public reads turn away an empty path or an empty slot first, then call whatever the
 * slot holds at that moment. The default loaders move the entries returned by the engine's store
 * into shared immutable resources.
 */
#include "framework/ResourceAccessor.h"

#include "platform/engine/TextResources.h"

namespace Core {

ResourceAccessor::TextLoaderFunction& ResourceAccessor::TextLoader() {
    // Function-local, so the default is in place whenever the first caller arrives.
    static TextLoaderFunction loader = &ResourceAccessor::LoadTextDefault;
    return loader;
}

ResourceAccessor::TextLoaderAllFunction& ResourceAccessor::TextLoaderAll() {
    static TextLoaderAllFunction loader = &ResourceAccessor::LoadTextAllDefault;
    return loader;
}

const std::optional<std::string>& ResourceAccessor::LastError() {
    static const std::optional<std::string> lastError;
    return lastError;
}

TextResourcePtr ResourceAccessor::LoadText(std::string_view path) {
    if (path.empty()) return nullptr;
    auto& loader = TextLoader();
    if (!loader) return nullptr;
    return loader(std::string(path));
}

std::vector<TextResourcePtr> ResourceAccessor::LoadTextAll(std::string_view folderPath) {
    if (folderPath.empty()) return {};
    auto& loader = TextLoaderAll();
    if (!loader) return {};
    auto result = loader(std::string(folderPath));
    if (!result) return {};
    // Moving out of the local optional avoids copying each shared pointer; null elements from a
    // replaced loader are passed on as they are.
    return std::move(*result);
}

TextResourcePtr ResourceAccessor::LoadTextDefault(const std::string& path) {
    auto entry = Engine::TextResources::Load(path);
    if (!entry) return nullptr;
    return std::make_shared<const TextResource>(TextResource{std::move(entry->name), std::move(entry->text)});
}

std::optional<std::vector<TextResourcePtr>> ResourceAccessor::LoadTextAllDefault(const std::string& folderPath) {
    auto entries = Engine::TextResources::LoadAll(folderPath);
    std::vector<TextResourcePtr> out;
    out.reserve(entries.size());
    for (auto& entry : entries)
        out.push_back(std::make_shared<const TextResource>(TextResource{std::move(entry.name), std::move(entry.text)}));
    // Engaged even when the folder has no entries, so std::nullopt can only come from a replaced
    // loader.
    return out;
}

}  // namespace Core
