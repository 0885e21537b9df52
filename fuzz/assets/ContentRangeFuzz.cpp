// Any bytes as a Content-Range header value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/assets/detail/ContentRange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t start = 0, total = 0;
    if (Assets::detail::ParseContentRange({reinterpret_cast<const char*>(data), size}, start, total) && total != 0 &&
        start >= total)
        std::abort();
    return 0;
}
