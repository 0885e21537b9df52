/*
 * Keeps the wrap switch in a function-local static and builds resized emoji maps from newly
 * allocated entries, so emoji shared with the source map keep their size.
 */
#include "framework/LanternGuiTextCompat.h"

namespace Core {

bool& LanternGuiTextCompat::IsUseSpaceLineWarp() {
    static bool useSpaceLineWarp = true;
    return useSpaceLineWarp;
}

EmojiMap LanternGuiTextCompat::CreateSizedEmojies(const EmojiMap* emojies, int32_t width, int32_t height) {
    EmojiMap sized;
    if (emojies == nullptr) return sized;
    for (const auto& [code, emoji] : *emojies) {
        if (!emoji) continue;
        sized.emplace(code, std::make_shared<const Emoji>(Emoji{emoji->url, width, height}));
    }
    return sized;
}

}  // namespace Core
