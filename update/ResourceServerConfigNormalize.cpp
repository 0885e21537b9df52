// ResourceServerConfig::Normalize, kept apart from the engine-facing code so that the policy
// reader's fuzz target can build it alone.
#include "update/ResourceServerConfig.h"
#include "update/detail/Text.h"

namespace Game::AOT {

ResourceServerConfigData& ResourceServerConfig::Normalize(ResourceServerConfigData& raw) {
    std::vector<std::string> kept;
    kept.reserve(raw.cdnUrls.size());
    for (const auto& url : raw.cdnUrls) {
        const std::string_view trimmed = detail::TrimTrailingSlashes(detail::TrimBlanks(url));
        if (!detail::TrimBlanks(url).empty()) kept.emplace_back(trimmed);
    }
    raw.cdnUrls = std::move(kept);
    if (raw.remoteConfigFileName.empty()) raw.remoteConfigFileName = "app_config.json";
    return raw;
}

}  // namespace Game::AOT
