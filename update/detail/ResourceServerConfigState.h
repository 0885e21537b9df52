#pragma once
// Internal: the static state behind ResourceServerConfig, and the access tests use to set a
// record without writing a launch file.

#include <memory>
#include <string>

#include "update/ResourceServerConfig.h"
#include "update/ResourceServerConfigData.h"

namespace Game::AOT::detail {

struct ResourceServerConfigState {
    std::shared_ptr<ResourceServerConfigData> current = std::make_shared<ResourceServerConfigData>();
    bool builtinLoaded = false;
    bool remoteApplied = false;
    std::string lastError;
};

ResourceServerConfigState& ConfigState();

// For tests of the readers of the policy: replaces Current() with `record` as a built-in load
// would (flags untouched).
struct ResourceServerConfigAccess {
    static void SetCurrent(ResourceServerConfigData record) {
        ConfigState().current = std::make_shared<ResourceServerConfigData>(std::move(record));
    }
    static ResourceServerConfigData& Normalize(ResourceServerConfigData& raw) {
        return ResourceServerConfig::Normalize(raw);
    }
};

}  // namespace Game::AOT::detail
