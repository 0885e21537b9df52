// The preferences file reader on any bytes: it must not crash or hang, and whatever it accepts
// must come back unchanged after writing it out again.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/engine/detail/PreferencesFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Engine::detail::PreferencesFile;
    PreferencesFile::Values values;
    std::string error;
    if (!PreferencesFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size), values, error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    PreferencesFile::Values again;
    if (!PreferencesFile::Parse(PreferencesFile::Serialize(values), again, error) || again != values) std::abort();
    return 0;
}
