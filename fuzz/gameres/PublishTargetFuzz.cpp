// The publishing address of `gameres publish` and `prune` on any bytes: no crash, only
// std::runtime_error for what it refuses, and an address it accepts shows in a form that reads
// back as itself without credentials.

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "apps/gameres/PublishTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto target = GameRes::PublishTarget::Parse(text, {"user", "password"});
        (void)target.Url("v1/GameRes.manifest.json");
        try {
            target.CheckTransport(false);
        } catch (const std::runtime_error&) {
            if (target.IsHttps() || target.IsLoopback()) std::abort();  // refused where it must not be
        }
        const auto shown = GameRes::PublishTarget::Parse(target.Shown());
        if (shown.Shown() != target.Shown() || !shown.Credentials().Empty()) std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
