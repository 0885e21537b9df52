#include "platform/text/WhiteSpace.h"

#include "platform/text/CharInfo.h"
#include "platform/text/Utf8.h"

namespace Text {
namespace {

// The length of the white-space character that starts `text`, or 0 (also for bytes that are not
// a well-formed UTF-8 sequence: such bytes are never white space).
size_t WhiteSpaceAtStart(std::string_view text) noexcept {
    size_t pos = 0;
    char32_t cp = 0;
    return Utf8::TryNext(text, pos, cp) && CharInfo::IsWhiteSpace(cp) ? pos : 0;
}

// The length of the white-space character that ends `text`, or 0.
size_t WhiteSpaceAtEnd(std::string_view text) noexcept {
    // A UTF-8 sequence is at most four bytes; try each possible start from the nearest.
    for (size_t length = 1; length <= 4 && length <= text.size(); ++length) {
        const auto b = static_cast<unsigned char>(text[text.size() - length]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: the start lies further back
        return WhiteSpaceAtStart(text.substr(text.size() - length)) == length ? length : 0;
    }
    return 0;
}

}  // namespace

std::string_view TrimStartWhiteSpace(std::string_view text) noexcept {
    while (const size_t length = WhiteSpaceAtStart(text)) text.remove_prefix(length);
    return text;
}

std::string_view TrimEndWhiteSpace(std::string_view text) noexcept {
    while (const size_t length = WhiteSpaceAtEnd(text)) text.remove_suffix(length);
    return text;
}

std::string_view TrimWhiteSpace(std::string_view text) noexcept {
    return TrimEndWhiteSpace(TrimStartWhiteSpace(text));
}

bool IsBlank(std::string_view text) noexcept { return TrimStartWhiteSpace(text).empty(); }

}  // namespace Text
