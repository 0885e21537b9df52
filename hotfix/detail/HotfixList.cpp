#include "hotfix/detail/HotfixList.h"

#include "hotfix/detail/PackagedPath.h"
#include "platform/text/Utf8.h"

namespace Game::AOT::detail {

std::vector<std::string> ParseHotfixList(std::string_view bytes) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.starts_with(bom)) bytes.remove_prefix(bom.size());
    const std::string text = Text::Utf8::Decode(bytes);
    constexpr std::string_view space = " \t\v\f";
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string_view piece = std::string_view(text).substr(start, end - start);
        auto first = piece.find_first_not_of(space);
        if (first != std::string_view::npos) {
            auto last = piece.find_last_not_of(space);
            names.emplace_back(piece.substr(first, last - first + 1));
        }
        start = end + 1;
    }
    return names;
}

bool IsRefusedModuleName(std::string_view name) {
    return IsRefusedRelativePath(name);
}

}  // namespace Game::AOT::detail
