#include "hotfix/detail/HotfixList.h"

#include "platform/text/Utf8.h"
#include "platform/text/WhiteSpace.h"
#include "update/PackagedFileReader.h"

namespace Game::AOT::detail {

std::vector<std::string> ParseHotfixList(std::string_view bytes) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.starts_with(bom)) bytes.remove_prefix(bom.size());
    const std::string text = Text::Utf8::Decode(bytes);
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        // White space is the Unicode set: a name copied with a no-break or ideographic space
        // around it still names its file.
        const std::string_view name = Text::TrimWhiteSpace(std::string_view(text).substr(start, end - start));
        if (!name.empty()) names.emplace_back(name);
        start = end + 1;
    }
    return names;
}

bool IsRefusedModuleName(std::string_view name) {
    return PackagedFileReader::IsRefusedRelativePath(name);
}

}  // namespace Game::AOT::detail
