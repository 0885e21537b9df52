#pragma once
// Built-in Chinese texts of the collectibles feature, 143 entries.
//
//   std::string text;
//   if (Core::CollectibleChineseFallback::TryGet("@TOWER_DAY1", text)) ...
//
// Compiled in, so a resource update cannot change it. Keys are compared exactly (case-sensitive);
// texts keep their "{0}" placeholders for the localisation to fill.

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace Core {

class CollectibleChineseFallback final {
public:
    CollectibleChineseFallback() = delete;

    // Own table only; it does not chain back.
    static bool TryGet(std::string_view key, std::string& value);
    // Own table only, in table order.
    static std::span<const std::pair<std::string_view, std::string_view>> Entries();
};

}  // namespace Core
