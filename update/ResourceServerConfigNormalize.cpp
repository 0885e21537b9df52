// The cleaning of a built-in launch record, kept apart from the engine-facing code so that the
// policy reader's fuzz target can build it alone.
#include "platform/text/WhiteSpace.h"
#include "update/ResourceServerConfig.h"
#include "update/detail/ConfigRecordReader.h"
#include "update/detail/TrailingSlashes.h"

namespace Game::AOT {

namespace detail {

ResourceServerConfigData& NormalizeConfigRecord(ResourceServerConfigData& raw) {
    std::vector<std::string> kept;
    kept.reserve(raw.cdnUrls.size());
    for (const auto& url : raw.cdnUrls) {
        // White space is the Unicode set: a root pasted with a no-break or ideographic space
        // around it still names its CDN.
        const std::string_view trimmed = Text::TrimWhiteSpace(url);
        if (!trimmed.empty()) kept.emplace_back(TrimTrailingSlashes(trimmed));
    }
    raw.cdnUrls = std::move(kept);
    if (raw.remoteConfigFileName.empty()) raw.remoteConfigFileName = "app_config.json";
    return raw;
}

}  // namespace detail

ResourceServerConfigData& ResourceServerConfig::Normalize(ResourceServerConfigData& raw) {
    return detail::NormalizeConfigRecord(raw);
}

}  // namespace Game::AOT
