// Any bytes through the codecs and as a composite format.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/CompositeFormat.h"
#include "platform/text/Cp936.h"
#include "platform/text/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string utf8 = Text::Utf8::Decode(bytes);
    if (!Text::Utf8::IsValid(utf8)) __builtin_trap();
    const std::string encoded = Text::Cp936::Encode(bytes);
    const std::string decoded = Text::Cp936::Decode(bytes);
    if (!Text::Utf8::IsValid(decoded)) __builtin_trap();
    (void)Text::Cp936::Encode(decoded);
    try {
        (void)Text::CompositeFormat::Format(utf8, 42, "text", 2.5);
    } catch (const Text::FormatError&) {
    }
    return 0;
}
