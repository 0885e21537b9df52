// Keys of SDK.PlatformParams come from game code and game data as any bytes. The map must stay a
// map whatever they are: its comparison must be a strict weak order (anything else is undefined
// behaviour in std::map), every stored key must be found again in any letter case the folding
// treats as equal, and two keys share an entry exactly when they are equal without regard to case.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/CaseFold.h"
#include "sdk/SDK.h"

namespace {

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size() && lines.size() < 64) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto keys = Lines(std::string_view(reinterpret_cast<const char*>(data), size));
    const SDKModule::SDK::KeyLess less;
    SDKModule::SDK::Params params;
    size_t distinct = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        bool seen = false;
        for (size_t j = 0; j < i; ++j) {
            const bool equal = Text::EqualsIgnoreCase(keys[i], keys[j]);
            if (equal != (!less(keys[i], keys[j]) && !less(keys[j], keys[i]))) std::abort();
            if (less(keys[i], keys[j]) && less(keys[j], keys[i])) std::abort();
            seen = seen || equal;
        }
        if (less(keys[i], keys[i])) std::abort();
        if (!seen) ++distinct;
        params[keys[i]] = keys[i];
    }
    if (params.size() != distinct) std::abort();
    for (const auto& key : keys) {
        const auto found = params.find(key);
        if (found == params.end() || !Text::EqualsIgnoreCase(found->second, key)) std::abort();
    }
    return 0;
}
