// Strings cross the bridge in both directions from the SDK: any bytes must convert without
// crashing, and valid text must survive the round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/java/detail/Utf16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::u16string units = Java::detail::Utf8ToUtf16(bytes);
    std::string back = Java::detail::Utf16ToUtf8(units);
    // What came back is valid UTF-8, so it must be a fixed point.
    if (Java::detail::Utf16ToUtf8(Java::detail::Utf8ToUtf16(back)) != back) std::abort();
    std::u16string raw(size / 2, u'\0');
    for (size_t i = 0; i + 1 < size; i += 2) raw[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    (void)Java::detail::Utf16ToUtf8(raw);
    // A name judged safe for JNI is valid UTF-8, so the round trip keeps it.
    if (Java::detail::IsJniSafeName(bytes) && back != bytes) std::abort();
    return 0;
}
