#pragma once
// A singleton that passes report events to the submit handler game code installs. Lives in
// namespace ReportSDKV1. extra_1, extra_2 and extra_4 are stored for game code (there is no 3).

#include <functional>
#include <optional>
#include <string>

namespace ReportSDKV1 {

class ReportSDK final {
public:
    using Handler = std::function<void(const std::string& eventName, bool immediate,
                                       const std::optional<std::string>& category)>;

    static ReportSDK& GetInstance();

    // Throws Engine::ArgumentError ("eventName") for an absent, empty or blank name; otherwise
    // calls the handler, if any, synchronously on this thread.
    void SubmitAsync(const std::optional<std::string>& eventName, bool immediate,
                     const std::optional<std::string>& category);

    Handler SubmitHandler;
    std::optional<std::string> extra_1;
    std::optional<std::string> extra_2;
    std::optional<std::string> extra_4;

private:
    ReportSDK() = default;
};

}  // namespace ReportSDKV1
