#include "sdk/ReportSDK.h"

#include "platform/engine/Errors.h"
#include "sdk/detail/Blank.h"

namespace ReportSDKV1 {

ReportSDK& ReportSDK::GetInstance() {
    static ReportSDK instance;
    return instance;
}

void ReportSDK::SubmitAsync(const std::optional<std::string>& eventName, bool immediate,
                            const std::optional<std::string>& category) {
    if (SDKModule::detail::IsBlank(eventName)) throw Engine::ArgumentError("A report event name is required.", "eventName");
    if (auto handler = SubmitHandler) handler(*eventName, immediate, category);
}

}  // namespace ReportSDKV1
