// Any bytes as a patch against a small fixed old content. The first three bytes are the new
// content's size (what the signed manifest would say, at most 16 MiB); the rest is the patch.
// The decoder never produces more than that size, and a patch it accepts produced exactly it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/assets/detail/PatchDecoder.h"

namespace {

// The old content: text-like lines, so that real patches against it have matches to find. The
// seed corpus (corpus/patch/) was made against exactly these bytes.
const std::string& OldContent() {
    static const std::string old = [] {
        std::string text;
        for (int i = 0; text.size() < 8192; ++i) text += "tile " + std::to_string(i) + " mesh " + std::to_string(i * 7 % 13) + "\n";
        return text.substr(0, 8192);
    }();
    return old;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint64_t newSize = data[0] | (uint64_t{data[1]} << 8) | (uint64_t{data[2]} << 16);
    Assets::detail::PatchDecoder decoder(OldContent(), newSize);
    uint64_t received = 0;
    const auto sink = [&](const char*, size_t n) {
        received += n;
        if (received > newSize) std::abort();
        return std::string();
    };
    // In two pieces, so that the header and the frame also cross a piece boundary.
    const auto* patch = reinterpret_cast<const char*>(data + 3);
    const size_t patchSize = size - 3, first = patchSize / 3;
    std::string error = decoder.Feed(patch, first, sink);
    if (error.empty()) error = decoder.Feed(patch + first, patchSize - first, sink);
    if (error.empty()) error = decoder.Finish();
    if (error.empty() && (received != newSize || decoder.Produced() != newSize)) std::abort();
    if (decoder.Produced() != received) std::abort();
    return 0;
}
