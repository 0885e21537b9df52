// Any bytes as the table index "_index", with a table folder of two files behind it.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "framework/ConfigManager.h"
#include "framework/ResourceAccessor.h"
#include "framework/rows/GlobalConfig.h"
#include "framework/rows/ItemConfig.h"
#include "platform/engine/Log.h"

namespace {

// Carries the current input to the text loader, which is installed once and captures nothing, so
// it can reach the bytes only through this variable. Each run refills it, clears the shared
// ConfigManager, then asks for tables, which may call the loaders.
std::string indexText;

Core::TextResourcePtr Resource(std::string name, std::string text) {
    return std::make_shared<const Core::TextResource>(Core::TextResource{std::move(name), std::move(text)});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        Engine::Log::SetSinks({});
        Core::ResourceAccessor::TextLoader() = [](const std::string& path) -> Core::TextResourcePtr {
            if (path == Core::ConfigManager::IndexPath) return Resource("_index", indexText);
            // The path length decides: 9 characters give this one-row table, 10 give null, so
            // lookups can meet both a present and an absent resource.
            if (path.size() % 3 == 0) return Resource("Any", R"({"rows":[{"id":1}]})");
            return nullptr;
        };
        Core::ResourceAccessor::TextLoaderAll() = [](const std::string&) {
            // The null second entry makes readers of the folder cope with a missing resource
            // beside a good one.
            return std::optional<std::vector<Core::TextResourcePtr>>(
                std::vector<Core::TextResourcePtr>{Resource("ItemConfig", R"({"rows":[{"id":2}]})"), nullptr});
        };
        return true;
    }();
    (void)once;
    indexText.assign(reinterpret_cast<const char*>(data), size);
    auto& configs = Core::ConfigManager::Instance();
    // Clears what the previous input left in the singleton before the first lookup.
    configs.Clear();
    try {
        (void)configs.GetCount<ItemConfig>();
        (void)configs.GetCount<GlobalConfig>();
        configs.ImportRequired(&Core::RowType::Of<GlobalConfig>(), "x");
    } catch (const std::exception&) {
    }
    return 0;
}
