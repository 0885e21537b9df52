/*
 * Answers questions about the launch policy from one shared state object, which the loading
 * routines in the sibling sources fill. The queries read the current record afresh on each call,
 * so their answers can change after a load, a remote update or a Reset. They dereference that
 * record without a null check, so whoever replaces it must store a real object.
 */
#include "update/ResourceServerConfig.h"

#include "platform/engine/Application.h"
#include "update/detail/ResourceServerConfigState.h"
#include "update/detail/TrailingSlashes.h"

namespace Game::AOT {

namespace detail {

ResourceServerConfigState& ConfigState() {
    // Built on the first call and shared by every source that calls ConfigState, so no start-up
    // order between sources matters.
    static ResourceServerConfigState state;
    return state;
}

}  // namespace detail

using detail::ConfigState;

std::shared_ptr<const ResourceServerConfigData> ResourceServerConfig::Current() { return ConfigState().current; }
bool ResourceServerConfig::IsBuiltinLoaded() { return ConfigState().builtinLoaded; }
bool ResourceServerConfig::IsRemoteApplied() { return ConfigState().remoteApplied; }
const std::string& ResourceServerConfig::LastError() { return ConfigState().lastError; }

bool ResourceServerConfig::HasCdn() {
    const auto& urls = ConfigState().current->cdnUrls;
    return !urls.empty() && !urls.front().empty();
}

std::string ResourceServerConfig::PrimaryCdnUrl() {
    if (!HasCdn()) return {};
    return std::string(detail::TrimTrailingSlashes(ConfigState().current->cdnUrls.front()));
}

bool ResourceServerConfig::IsEmptyPackage() { return ConfigState().current->emptyPackage; }
bool ResourceServerConfig::IsBrokenEmptyPackage() { return IsEmptyPackage() && !HasCdn(); }

void ResourceServerConfig::Reset() {
    auto& state = ConfigState();
    state.current = std::make_shared<ResourceServerConfigData>();
    state.builtinLoaded = false;
    state.remoteApplied = false;
    state.lastError.clear();
}

void ResourceServerConfig::ResetForTests(ResourceServerConfigData record) {
    // Reset comes first to clear the flags and the error; IsBuiltinLoaded therefore stays false
    // although a record is in place.
    Reset();
    ConfigState().current = std::make_shared<ResourceServerConfigData>(std::move(record));
}

bool ResourceServerConfig::IsAppVersionTooLow(std::string& minVersion) {
    minVersion = ConfigState().current->minAppVersion;
    if (minVersion.empty()) return false;
    // Equality passes: version 1.2.0 against minimum 1.2 gives 0, so false, while 1.9 against 1.10
    // gives -1, so true.
    return CompareVersion(Engine::Application::Version(), minVersion) == -1;
}

}  // namespace Game::AOT
