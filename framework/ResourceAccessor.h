#pragma once
// The one door through which the framework and game code read text resources by path.
//
//   if (auto index = Core::ResourceAccessor::LoadText("config/generated/full_json_runtime/_index")) ...
//   Core::ResourceAccessor::TextLoader() = [](const std::string& path) { return MyStore(path); };
//
// Paths are relative, "/" separated and without extension. Both loaders start as the engine's
// built-in store (Engine::TextResources); game code may replace them at any time and every reader
// in the framework follows. Assigning an empty function switches reading off: single reads give
// none, folder reads the empty array. Absence is never an exception; an installed loader's own
// exceptions pass through unchanged. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/TextResource.h"

namespace Core {

class ResourceAccessor final {
public:
    using TextLoaderFunction = std::function<TextResourcePtr(const std::string& path)>;
    // None (std::nullopt) and an empty array both mean "nothing there".
    using TextLoaderAllFunction =
        std::function<std::optional<std::vector<TextResourcePtr>>(const std::string& folderPath)>;

    ResourceAccessor() = delete;

    // The replaceable loaders (assign through the returned reference).
    static TextLoaderFunction& TextLoader();
    static TextLoaderAllFunction& TextLoaderAll();
    // No operation writes it; it reads as none.
    static const std::optional<std::string>& LastError();

    // None for an empty path or with no loader installed; otherwise the loader's answer.
    static TextResourcePtr LoadText(std::string_view path);
    // Never none: the empty array for an empty path, no loader or a loader answering none.
    static std::vector<TextResourcePtr> LoadTextAll(std::string_view folderPath);

private:
    static TextResourcePtr LoadTextDefault(const std::string& path);
    static std::optional<std::vector<TextResourcePtr>> LoadTextAllDefault(const std::string& folderPath);
};

}  // namespace Core
