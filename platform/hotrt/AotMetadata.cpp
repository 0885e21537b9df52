/*
 * Keeps the metadata payloads of ahead-of-time modules in one process-wide map, keyed by the
 * module name inside each file. Loading parses the bytes, checks the module against the host if
 * the mode asks for it, and only then takes the lock that lookups share.
 */
#include "platform/hotrt/AotMetadata.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/hotrt/AotMetadataFile.h"
#include "platform/hotrt/TypeRegistry.h"

namespace HotRuntime {

namespace {

struct State {
    std::mutex mutex;
    // std::less<> lets a string_view be looked up without building a std::string.
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> payloads;
};

State& Instance() {
    static State state;
    return state;
}

// The host registers types under the module name without its file suffix.
bool HostHasModule(std::string_view fileName) {
    if (TypeRegistry::HasModule(fileName)) return true;
    constexpr std::string_view suffix = ".dll";
    // "Game.dll" is looked up again as "Game"; a bare ".dll" is refused, as it would leave an
    // empty name.
    return fileName.size() > suffix.size() && fileName.ends_with(suffix) &&
           TypeRegistry::HasModule(fileName.substr(0, fileName.size() - suffix.size()));
}

}  // namespace

LoadImageErrorCode AotMetadata::LoadMetadataForAOTAssembly(std::span<const std::uint8_t> bytes, HomologousImageMode mode) {
    AotMetadataFile file;
    if (auto code = AotMetadataFile::Parse(bytes, file); code != LoadImageErrorCode::OK) return code;
    // Only Consistent mode requires the host to have the module.
    if (mode == HomologousImageMode::Consistent && !HostHasModule(file.moduleName))
        return LoadImageErrorCode::AotAssemblyNotFound;
    auto& state = Instance();
    std::lock_guard lock(state.mutex);
    state.payloads[file.moduleName] = std::move(file.payload);
    return LoadImageErrorCode::OK;
}

bool AotMetadata::IsLoaded(std::string_view moduleName) {
    auto& state = Instance();
    std::lock_guard lock(state.mutex);
    return state.payloads.find(moduleName) != state.payloads.end();
}

std::optional<std::vector<std::uint8_t>> AotMetadata::Payload(std::string_view moduleName) {
    auto& state = Instance();
    std::lock_guard lock(state.mutex);
    auto found = state.payloads.find(moduleName);
    if (found == state.payloads.end()) return std::nullopt;
    // Copied under the lock, so a later reload cannot change what the caller holds.
    return found->second;
}

}  // namespace HotRuntime
