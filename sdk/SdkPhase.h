#pragma once
// The SDK's start-up and login state, as SdkBridge::State reports it.

#include <cstdint>
#include <string>

namespace SDKModule {

enum class SdkPhase : int32_t {
    None = 0,      // start-up not begun, or no initialisation result yet
    Inited = 1,    // initialised; nobody logged in (also after a failed login)
    LoggedIn = 2,  // the last login succeeded
    Failed = 3,    // initialisation failed, or the SDK's Java entry point is unavailable
};

// "None", "Inited", "LoggedIn", "Failed"; a value without a name as its decimal number.
std::string SdkPhaseName(SdkPhase phase);

}  // namespace SDKModule
