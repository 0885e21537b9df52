// Any bytes through the UTF-8 and code page 936 codecs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/Cp936.h"
#include "platform/text/Utf8.h"

// Both decoders must give valid UTF-8 whatever the bytes, or the run traps. Encode takes the raw
// bytes and then the decoded text, and need only return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string utf8 = Text::Utf8::Decode(bytes);
    if (!Text::Utf8::IsValid(utf8)) __builtin_trap();
    const std::string encoded = Text::Cp936::Encode(bytes);
    const std::string decoded = Text::Cp936::Decode(bytes);
    if (!Text::Utf8::IsValid(decoded)) __builtin_trap();
    (void)Text::Cp936::Encode(decoded);
    return 0;
}
