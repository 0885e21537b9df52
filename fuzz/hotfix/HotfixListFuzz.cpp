// Any bytes as "Hotfix/hotfix_list.txt": parsing must not crash or hang, and every name must be
// non-empty, free of line breaks and trimmed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hotfix/detail/HotfixList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto names = Game::AOT::detail::ParseHotfixList(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& name : names) {
        if (name.empty() || name.find_first_of("\r\n") != std::string::npos) std::abort();
        if (name.front() == ' ' || name.back() == ' ' || name.front() == '\t' || name.back() == '\t') std::abort();
        (void)Game::AOT::detail::IsRefusedModuleName(name);
    }
    return 0;
}
