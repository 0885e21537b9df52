// Any bytes as the accepted state of the data folder: a state that reads writes back to the same
// state; anything else is a TrustError naming the file, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/assets/FreshnessState.h"
#include "platform/assets/TrustError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto state = Assets::FreshnessState::Parse(bytes, "fuzz");
        if (state.sequence == 0) std::abort();
        const auto again = Assets::FreshnessState::Parse(state.ToJson(), "again");
        if (again.sequence != state.sequence || again.version != state.version || !(again.chain.Steps() == state.chain.Steps()))
            std::abort();
    } catch (const Assets::TrustError&) {
    }
    return 0;
}
