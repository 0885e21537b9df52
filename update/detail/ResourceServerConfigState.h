#pragma once
// Internal: the static state behind ResourceServerConfig, shared by its source files (tests use
// ResourceServerConfig::ResetForTests).

#include <memory>
#include <string>

#include "update/ResourceServerConfigData.h"

namespace Game::AOT::detail {

struct ResourceServerConfigState {
    std::shared_ptr<ResourceServerConfigData> current = std::make_shared<ResourceServerConfigData>();
    bool builtinLoaded = false;
    bool remoteApplied = false;
    std::string lastError;
};

ResourceServerConfigState& ConfigState();

}  // namespace Game::AOT::detail
