#include "framework/detail/LangReaders.h"

#include <vector>

#include "platform/text/WhiteSpace.h"

namespace Core::detail {

void LoadLineListInto(LangTable& target, std::string_view text) {
    // Lines end at "\r\n", "\r" or "\n"; empty lines are kept so that pairs stay aligned.
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    lines.push_back(text.substr(start));
    for (size_t i = 1; i < lines.size(); i += 2) {
        const std::string_view key = Text::TrimWhiteSpace(lines[i - 1]);
        if (!key.empty()) StoreNormalized(target, key, lines[i]);
    }
}

}  // namespace Core::detail
