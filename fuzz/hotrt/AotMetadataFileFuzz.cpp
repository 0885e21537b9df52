// Any bytes as a supplementary metadata file: Parse must return a code, never crash or hang;
// a file it accepts must write back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>

#include "platform/hotrt/AotMetadataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    HotRuntime::AotMetadataFile file;
    if (HotRuntime::AotMetadataFile::Parse(bytes, file) == HotRuntime::LoadImageErrorCode::OK) {
        auto written = file.Write();
        if (written.size() != size || !std::equal(written.begin(), written.end(), data)) std::abort();
    }
    return 0;
}
