#pragma once
// Built-in Chinese texts of the adventure modes (lost-city exploration, tower), 39 entries.
//
//   std::string text;
//   if (Core::AdventureModeChineseFallback::TryGet("@TOWER_DAY1", text)) ...
//
// Compiled in, so a resource update cannot change it. Keys are compared exactly (case-sensitive);
// texts keep their "{0}" placeholders for the localisation to fill.

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace Core {

class AdventureModeChineseFallback final {
public:
    AdventureModeChineseFallback() = delete;

    // Own table first, then CollectibleChineseFallback.
    static bool TryGet(std::string_view key, std::string& value);
    // Own table only, in table order.
    static std::span<const std::pair<std::string_view, std::string_view>> Entries();
};

}  // namespace Core
