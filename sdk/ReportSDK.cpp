/*
 * Checks a report event's name, then hands the event to the handler installed on one shared
 * instance.
 */
#include "sdk/ReportSDK.h"

#include "platform/engine/Errors.h"
#include "platform/text/WhiteSpace.h"

namespace ReportSDKV1 {

ReportSDK& ReportSDK::GetInstance() {
    static ReportSDK instance;
    return instance;
}

void ReportSDK::SubmitAsync(const std::optional<std::string>& eventName, bool immediate,
                            const std::optional<std::string>& category) {
    if (Text::IsAbsentOrBlank(eventName)) throw Engine::ArgumentError("A report event name is required.", "eventName");
    // Calls a copy, so the handler may replace or clear SubmitHandler while it runs.
    if (auto handler = SubmitHandler) handler(*eventName, immediate, category);
}

}  // namespace ReportSDKV1
