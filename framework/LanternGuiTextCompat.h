#pragma once
// Text settings for the UI package's rich text: the wrap-at-spaces switch and equally sized emoji.
//
//   Core::LanternGuiTextCompat::IsUseSpaceLineWarp() = false;
//   auto sized = Core::LanternGuiTextCompat::CreateSizedEmojies(&emojies, 20, 20);
//
// The emoji map and entry are small types of our own (the UI package is not part of this
// system): a map from a 32-bit character code to an entry, where an empty pointer stands for an
// entry that is none. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Core {

// One emoji of a rich-text emoji map: the picture's address and its display size in pixels.
struct Emoji {
    std::string url;
    int32_t width = 0;
    int32_t height = 0;
};

// Character code → emoji, enumerated in ascending code order.
using EmojiMap = std::map<uint32_t, std::shared_ptr<const Emoji>>;

class LanternGuiTextCompat final {
public:
    LanternGuiTextCompat() = delete;

    // Process-wide; true until game code changes it.
    static bool& IsUseSpaceLineWarp();
    // A new map with every present entry of `emojies` (may be null) copied at width × height;
    // entries that are none are left out. The input is not changed.
    static EmojiMap CreateSizedEmojies(const EmojiMap* emojies, int32_t width, int32_t height);
};

}  // namespace Core
