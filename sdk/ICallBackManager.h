#pragma once
// Implemented by game code and installed with SDKManager::SetCallBackImp2: receives the results
// and errors of SDK module functions that SDKManager dispatches. Texts pass through unchanged
// (absent stays absent).

#include <cstdint>
#include <optional>
#include <string>

namespace SDKModule {

class ICallBackManager {
public:
    virtual ~ICallBackManager() = default;
    virtual void OnCallBack(const std::optional<std::string>& moduleName, const std::optional<std::string>& funcName,
                            const std::optional<std::string>& result) = 0;
    virtual void OnException(int32_t code, const std::optional<std::string>& message) = 0;
};

}  // namespace SDKModule
