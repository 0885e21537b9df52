/*
 * Builds the row table of a row class from JSON text at its first lookup and keeps it. LoadTable
 * tries the shortcut to the last cached hit, then the cache, then JSON set at run time, and only
 * then the index of table files, which is scanned on first need. Parsing finishes before
 * CacheTable stores the result, so a parse error leaves the cache as it was.
 */
#include "framework/ConfigManager.h"

#include "framework/ResourceAccessor.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/text/JsonConvert.h"
#include "platform/text/JsonDocument.h"

namespace Core {
namespace {

// Changes ASCII letters alone: "ItemConfig" becomes "itemconfig", while the bytes of a multi-byte
// UTF-8 character stay intact.
std::string Lower(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool EndsWithJsonIgnoreCase(std::string_view path) {
    return path.size() >= 5 && Lower(path.substr(path.size() - 5)) == ".json";
}

}  // namespace

// The returned reference is the cache entry itself, so it lasts only until ReloadLanguage() or
// Clear() erases that entry; copy the pointer to hold the table longer.
const std::shared_ptr<const detail::RowTable>& ConfigManager::LoadTable(const RowType& type) {
    if (lastType_ == &type) return *lastTable_;
    if (const auto it = configsByType.find(&type); it != configsByType.end()) {
        lastType_ = &type;
        // unordered_map keeps its elements in place when it rehashes, so this address stays good
        // until the entry is erased; code that erases entries must reset it too.
        lastTable_ = &it->second;
        return it->second;
    }
    std::shared_ptr<const detail::RowTable> table;
    if (const auto runtime = runtimeJsonByType.find(&type); runtime != runtimeJsonByType.end()) {
        table = ParseConfigAsset(type, runtime->second);
    } else {
        EnsureJsonIndex();
        const auto found = jsonByConfigName.find(Lower(type.Name()));
        if (found == jsonByConfigName.end()) {
            // Cached empty, so later lookups neither retry nor warn again.
            CacheTable(type, type.EmptyTable());
            Engine::Log::Warning("Config JSON not found: " + std::string(type.Name()));
            return configsByType.at(&type);
        }
        table = ParseConfigAsset(type, found->second->text);
    }
    CacheTable(type, std::move(table));
    return configsByType.at(&type);
}

void ConfigManager::CacheTable(const RowType& type, std::shared_ptr<const detail::RowTable> table) {
    // The table sorts its rows by id as it is built; storing it is all that is left.
    configsByType.insert_or_assign(&type, std::move(table));
    lastType_ = nullptr;
    lastTable_ = nullptr;
}

void ConfigManager::EnsureJsonIndex() {
    if (indexLoaded) return;
    const auto resources = ResourceAccessor::LoadTextAll(TableFolder);
    jsonByConfigName.clear();
    for (const auto& resource : resources) {
        if (!resource || resource->name == "_index") continue;
        jsonByConfigName.insert_or_assign(Lower(resource->name), resource);
    }
    // Runs after the folder scan so that an index entry replaces a scanned file of the same name.
    // indexLoaded is set last: if a step throws, the next call starts over.
    LoadJsonIndex();
    indexLoaded = true;
}

// The index is optional. It is read as an object whose "files" array holds objects with
// "configName" and "output"; entries lacking either are skipped, and a parse error costs a warning
// while the scanned files stay usable.
void ConfigManager::LoadJsonIndex() {
    const auto index = ResourceAccessor::LoadText(IndexPath);
    if (!index || index->text.empty()) return;
    try {
        const auto doc = Text::JsonDocument::Parse(index->text);
        simdjson::dom::element files;
        if (doc.Object()["files"].get(files)) return;
        simdjson::dom::array list;
        if (files.get_array().get(list)) return;
        for (auto element : list) {
            simdjson::dom::object entry;
            if (element.get_object().get(entry)) continue;
            std::string configName, output;
            for (auto field : entry) {
                if (field.key == "configName") configName = Text::JsonConvert::ToText(field.value);
                else if (field.key == "output") output = Text::JsonConvert::ToText(field.value);
            }
            if (configName.empty() || output.empty()) continue;
            std::string path = std::string(TableFolder) + "/" + output;
            // The extension is cut off before loading: output "sub/Item.json" is requested as
            // "config/generated/full_json_runtime/sub/Item".
            if (EndsWithJsonIgnoreCase(path)) path.resize(path.size() - 5);
            if (auto resource = ResourceAccessor::LoadText(path))
                jsonByConfigName.insert_or_assign(Lower(configName), std::move(resource));
        }
    } catch (const std::exception& e) {
        Engine::Log::Warning(std::string("Config JSON index load failed: ") + e.what());
    }
}

std::shared_ptr<const detail::RowTable> ConfigManager::ParseConfigAsset(const RowType& type, const std::string& json) {
    // `doc` has to live until BuildTable returns, since simdjson elements point into the parsed
    // document.
    const auto doc = Text::JsonDocument::Parse(json);
    const auto root = doc.Object();
    // The last "rows" of a repeated name counts.
    std::optional<simdjson::dom::element> rows;
    for (auto field : root)
        if (field.key == "rows") rows = field.value;
    simdjson::dom::array array;
    if (!rows || rows->get_array().get(array))
        throw Engine::InvalidOperationError("Configuration JSON has no rows array: " + std::string(type.Name()));
    return type.BuildTable(array);
}

void ConfigManager::SetRuntimeJson(const RowType& type, std::string json) {
    auto table = ParseConfigAsset(type, json);
    // The text is kept besides the table because ReloadLanguage() drops the table and LoadTable
    // must then parse it again.
    runtimeJsonByType.insert_or_assign(&type, std::move(json));
    CacheTable(type, std::move(table));
}

void ConfigManager::ImportRequired(const RowType* type, std::string_view resourcePath) {
    if (type == nullptr) throw Engine::ArgumentError("The imported type must be a configuration row.", "type");
    EnsureJsonIndex();
    // LoadTable would accept a missing table with a warning and an empty result, so this check has
    // to come before it.
    if (!runtimeJsonByType.contains(type) && !jsonByConfigName.contains(Lower(type->Name()))) {
        throw Engine::InvalidOperationError("Required configuration JSON not found: " + std::string(type->Name()) +
                                            " (" + std::string(resourcePath) + ").");
    }
    LoadTable(*type);
}

int64_t ConfigManager::Search(const RowType& type, std::string_view fieldName, const SearchPredicate& predicate) {
    if (!predicate || fieldName.empty()) return -1;
    const auto table = LoadTable(type);  // a copy: the predicate may reload tables meanwhile
    const FieldInfo* field = type.FindFieldIgnoreCase(fieldName);
    for (const Config* row : table->Sorted()) {
        if (predicate(row->id, field ? field->get(*row) : Object())) return row->id;
    }
    return -1;
}

// Keeps the file index and the run-time JSON, from which the next lookup of a row class rebuilds
// its table.
void ConfigManager::ReloadLanguage() {
    configsByType.clear();
    lastType_ = nullptr;
    lastTable_ = nullptr;
}

void ConfigManager::Clear() {
    configsByType.clear();
    jsonByConfigName.clear();
    runtimeJsonByType.clear();
    indexLoaded = false;
    lastType_ = nullptr;
    lastTable_ = nullptr;
}

void ConfigManager::ThrowNotFound(const RowType& type, int64_t key) {
    throw Engine::KeyNotFoundError(std::string(type.Name()) + " id " + std::to_string(key) + " not found");
}

}  // namespace Core
