#include "sdk/detail/Blank.h"

#include <cstdint>

namespace SDKModule::detail {

bool IsBlank(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<uint8_t>(text[i]);
        if (b == ' ' || (b >= 0x09 && b <= 0x0D)) {
            ++i;
            continue;
        }
        auto at = [&](size_t k) { return i + k < text.size() ? static_cast<uint8_t>(text[i + k]) : 0; };
        if (b == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) {
            i += 2;
            continue;
        }
        if (b == 0xE1 && at(1) == 0x9A && at(2) == 0x80) {  // U+1680
            i += 3;
            continue;
        }
        if (b == 0xE2 && at(1) == 0x80 && ((at(2) >= 0x80 && at(2) <= 0x8A) || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF)) {
            i += 3;
            continue;
        }
        if (b == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) {  // U+205F
            i += 3;
            continue;
        }
        if (b == 0xE3 && at(1) == 0x80 && at(2) == 0x80) {  // U+3000
            i += 3;
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace SDKModule::detail
