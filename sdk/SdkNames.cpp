/*
 * Turns enumeration values into text; LoginRoutine puts the phase name into its refusal message. A
 * value matching no case leaves the switch and is written as a number.
 */
#include "sdk/SdkPhase.h"
#include "sdk/SdkRoleEvent.h"

namespace SDKModule {

std::string SdkPhaseName(SdkPhase phase) {
    switch (phase) {
        case SdkPhase::None: return "None";
        case SdkPhase::Inited: return "Inited";
        case SdkPhase::LoggedIn: return "LoggedIn";
        case SdkPhase::Failed: return "Failed";
    }
    // Reached only without a matching enumerator: static_cast<SdkPhase>(7) gives "7".
    return std::to_string(static_cast<int32_t>(phase));
}

std::string SdkRoleEventName(SdkRoleEvent roleEvent) {
    switch (roleEvent) {
        case SdkRoleEvent::Unknown: return "Unknown";
        case SdkRoleEvent::Online: return "Online";
        case SdkRoleEvent::Create: return "Create";
        case SdkRoleEvent::LevelUp: return "LevelUp";
        case SdkRoleEvent::Offline: return "Offline";
        case SdkRoleEvent::Other: return "Other";
    }
    // Same fallback as for phases: 9 gives "9".
    return std::to_string(static_cast<int32_t>(roleEvent));
}

}  // namespace SDKModule
