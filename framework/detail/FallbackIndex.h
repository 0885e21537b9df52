#pragma once
// Internal: a key → text index over one of the static fallback tables, built once at first use.

#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Core::detail {

class FallbackIndex final {
public:
    using Entry = std::pair<std::string_view, std::string_view>;

    explicit FallbackIndex(std::span<const Entry> table) {
        values_.reserve(table.size());
        for (const auto& [key, text] : table) values_.emplace(key, text);  // the first of a key wins
    }
    // The text of `key`, or nullptr.
    const std::string_view* Find(std::string_view key) const {
        const auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string_view, std::string_view> values_;
};

}  // namespace Core::detail
