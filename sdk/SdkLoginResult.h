#pragma once
// The outcome of SdkBridge::LoginRoutine, handed to its callback. Texts are optional: absent and
// empty differ. The token is a secret: never log it.

#include <optional>
#include <string>

namespace SDKModule {

struct SdkLoginResult {
    bool Success = false;
    std::optional<std::string> Uid;
    std::optional<std::string> Token;
    std::optional<std::string> Message;  // "ok" on success, otherwise a reason

    // Success false, Uid and Token empty, Message set.
    static SdkLoginResult Fail(std::optional<std::string> message) {
        return SdkLoginResult{false, std::string(), std::string(), std::move(message)};
    }
};

}  // namespace SDKModule
