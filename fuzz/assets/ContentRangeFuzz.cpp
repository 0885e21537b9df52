// Any bytes as a raw response header line and as a Content-Range or Content-Length value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/assets/detail/ContentRange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A header value is a view into the line, shorter than it, and never keeps the line break.
    if (auto value = Assets::detail::ContentRangeHeaderValue(text)) {
        if (value->data() < text.data() || value->data() + value->size() > text.data() + text.size()) std::abort();
        if (!value->empty() && (value->back() == '\n' || value->back() == '\r')) std::abort();
    }
    if (auto value = Assets::detail::HeaderValue(text, "content-length:"))
        if (value->data() < text.data() || value->data() + value->size() > text.data() + text.size()) std::abort();
    uint64_t length = 0;
    if (Assets::detail::ParseContentLength(text, length) && (length > (uint64_t{1} << 62) || text.size() > 19)) std::abort();
    uint64_t start = 0, total = 0;
    if (Assets::detail::ParseContentRange(text, start, total) && total != 0 && start >= total) std::abort();
    return 0;
}
