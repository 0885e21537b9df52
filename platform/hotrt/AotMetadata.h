#pragma once
// AotMetadata: supplementary metadata for the host's ahead-of-time modules, loaded from the
// files the build lays out in "AotMetadata/" (format: AotMetadataFile.h).
//
//   auto code = HotRuntime::AotMetadata::LoadMetadataForAOTAssembly(bytes, HotRuntime::HomologousImageMode::SuperSet);
//   if (code != HotRuntime::LoadImageErrorCode::OK) log(HotRuntime::ToString(code));
//
// Loaded metadata stays for the life of the process; loading a module's metadata again replaces
// it. Thread-safe.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/hotrt/HomologousImageMode.h"
#include "platform/hotrt/LoadImageErrorCode.h"

namespace HotRuntime {

class AotMetadata final {
public:
    AotMetadata() = delete;

    static LoadImageErrorCode LoadMetadataForAOTAssembly(std::span<const std::uint8_t> bytes, HomologousImageMode mode);
    static bool IsLoaded(std::string_view moduleName);
    // The loaded payload of a module, or none.
    static std::optional<std::vector<std::uint8_t>> Payload(std::string_view moduleName);
};

}  // namespace HotRuntime
