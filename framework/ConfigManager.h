#pragma once
// ConfigManager: the game's configuration tables, read from JSON text resources into typed rows
// that game code looks up by id.
//
//   auto& configs = Core::ConfigManager::Instance();
//   std::shared_ptr<const ItemConfig> item = configs.GetConfig<ItemConfig>(1001);  // throws if absent
//   if (auto maybe = configs.TryGetConfig<ItemConfig>(7)) ...
//
// A table is found by its row class name in "config/generated/full_json_runtime" (or through the
// optional index "_index" there), built at the first lookup of its row class and kept until
// ReloadLanguage() or Clear(). Text fields beginning with "@" are localised while rows are built
// (Lang::Get). SetRuntimeJson<T>() hands in a table's JSON directly; it wins over the files.
//
// Rows are shared and immutable; a returned pointer keeps its whole table alive, also after a
// reload. A missing table file logs the warning "Config JSON not found: <name>" once and gives an
// empty table; malformed JSON reaches the caller as Text::JsonError and nothing is cached.
// Main thread only; no locks.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/Singleton.h"
#include "framework/CallBack.h"
#include "framework/ConfigRow.h"
#include "framework/AnyObject.h"
#include "framework/RowType.h"
#include "framework/TextResource.h"

namespace Core {

class ConfigManager final : public Singleton<ConfigManager> {
public:
    static constexpr std::string_view TableFolder = "config/generated/full_json_runtime";
    static constexpr std::string_view IndexPath = "config/generated/full_json_runtime/_index";

    // A predicate over (row id, field value) for SearchConfig.
    using SearchPredicate = CallBackT<bool, int64_t, const Object&>;

    ConfigManager() = default;

    // The row with that id; throws Engine::KeyNotFoundError "<Name> id <key> not found".
    template <typename T>
    std::shared_ptr<const T> GetConfig(int64_t key) {
        auto row = TryGetConfig<T>(key);
        if (!row) ThrowNotFound(RowType::Of<T>(), key);
        return row;
    }
    template <typename T>
    std::shared_ptr<const T> GetT(int64_t key) {
        return GetConfig<T>(key);
    }
    // The row with that id, or null.
    template <typename T>
    std::shared_ptr<const T> TryGetConfig(int64_t key) {
        const auto& table = LoadTable(RowType::Of<T>());
        const Config* row = table->Find(key);
        if (!row) return nullptr;
        return std::shared_ptr<const T>(table, static_cast<const T*>(row));
    }
    template <typename T>
    bool Contains(int64_t key) {
        return LoadTable(RowType::Of<T>())->Find(key) != nullptr;
    }
    // A new array of every row, id ascending.
    template <typename T>
    std::vector<std::shared_ptr<const T>> GetConfigs() {
        const auto& table = LoadTable(RowType::Of<T>());
        std::vector<std::shared_ptr<const T>> out;
        out.reserve(table->Count());
        for (const Config* row : table->Sorted()) out.emplace_back(table, static_cast<const T*>(row));
        return out;
    }
    template <typename T>
    size_t GetCount() {
        return LoadTable(RowType::Of<T>())->Count();
    }
    // Id of the first row (id order) for which predicate(id, value of the field named
    // `fieldName`, matched ignoring case) is true, or -1. With no such field every call receives
    // an empty Object. An empty name or predicate gives -1.
    template <typename T>
    int64_t SearchConfig(std::string_view fieldName, const SearchPredicate& predicate) {
        return Search(RowType::Of<T>(), fieldName, predicate);
    }
    // Makes `json` the table of T, also across ReloadLanguage, until Clear. The table is built
    // first: malformed JSON throws and leaves everything as it was.
    template <typename T>
    void SetRuntimeJson(std::string json) {
        SetRuntimeJson(RowType::Of<T>(), std::move(json));
    }

    // Checks that the table of `type` exists (run-time JSON or a table file), then builds it.
    // Throws Engine::ArgumentError for a null type and Engine::InvalidOperationError
    // "Required configuration JSON not found: <Name> (<resourcePath>)." when there is no table.
    void ImportRequired(const RowType* type, std::string_view resourcePath);
    // Forgets built tables so that they are rebuilt with the current localisation.
    void ReloadLanguage();
    // Forgets everything, including the scan of the table folder.
    void Clear();

    // Untyped forms of the lookups above, for code that holds a RowType.
    const std::shared_ptr<const detail::RowTable>& LoadTable(const RowType& type);
    void SetRuntimeJson(const RowType& type, std::string json);
    int64_t Search(const RowType& type, std::string_view fieldName, const SearchPredicate& predicate);

private:
    void CacheTable(const RowType& type, std::shared_ptr<const detail::RowTable> table);
    void EnsureJsonIndex();
    void LoadJsonIndex();
    static std::shared_ptr<const detail::RowTable> ParseConfigAsset(const RowType& type, const std::string& json);
    [[noreturn]] static void ThrowNotFound(const RowType& type, int64_t key);

    std::unordered_map<const RowType*, std::shared_ptr<const detail::RowTable>> configsByType;
    // Keys are ASCII-lower-cased row class names: lookups ignore letter case.
    std::unordered_map<std::string, TextResourcePtr> jsonByConfigName;
    std::unordered_map<const RowType*, std::string> runtimeJsonByType;
    bool indexLoaded = false;
    // The last table looked up: most lookups repeat the same row class.
    const RowType* lastType_ = nullptr;
    const std::shared_ptr<const detail::RowTable>* lastTable_ = nullptr;
};

}  // namespace Core
