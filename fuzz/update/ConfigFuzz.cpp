// The launch and remote policy reader on any bytes: a record, nothing, or Text::JsonError; never
// a crash or a hang. Normalize runs on every record, as the built-in load does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text/JsonError.h"
#include "update/detail/ConfigRecordReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto record = Game::AOT::detail::ReadConfigRecord(text);
        if (record) {
            Game::AOT::detail::NormalizeConfigRecord(*record);
            for (const auto& url : record->cdnUrls)
                if (!url.empty() && url.back() == '/') __builtin_trap();  // Normalize strips these
        }
    } catch (const Text::JsonError&) {
    }
    return 0;
}
