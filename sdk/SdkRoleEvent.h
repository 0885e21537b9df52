#pragma once
// The occasion of a role report (SdkBridge::UpRole).

#include <cstdint>
#include <string>

namespace SDKModule {

enum class SdkRoleEvent : int32_t {
    Unknown = 0,
    Online = 1,
    Create = 2,
    LevelUp = 3,
    Offline = 4,
    Other = 5,
};

// "Unknown", "Online", ...; a value without a name as its decimal number.
std::string SdkRoleEventName(SdkRoleEvent roleEvent);

}  // namespace SDKModule
