// The address, header and timeout checks of web requests on any bytes: no crash or hang, and an
// address they accept is one curl can parse again.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/engine/detail/WebAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Engine::detail::WebAddress;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (WebAddress::Check(text).empty()) {
        if (text.find('\0') != std::string::npos) std::abort();  // c_str() would cut it short
        (void)WebAddress::LocalPath(text);
    }
    (void)WebAddress::CheckHeader(text);
    if (size >= sizeof(double)) {
        double seconds;
        std::memcpy(&seconds, data, sizeof seconds);
        if (WebAddress::CheckTimeout(seconds).empty() && WebAddress::TimeoutMilliseconds(seconds) < 1) std::abort();
    }
    return 0;
}
