// Names and ids from game data and providers reach the blank check as any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sdk/detail/Blank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    bool blank = SDKModule::detail::IsBlank(std::string_view(text));
    // Blank text stays blank when doubled; text with content keeps it whatever is put around it.
    if (blank != SDKModule::detail::IsBlank(std::string_view(text + text))) std::abort();
    if (!blank && SDKModule::detail::IsBlank(std::string_view(" " + text + " "))) std::abort();
    return 0;
}
