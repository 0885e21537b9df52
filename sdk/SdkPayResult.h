#pragma once
// The outcome of a payment, raised as SdkBridge::OnPayEnd. A cancelled payment is not a failure.

#include <optional>
#include <string>

namespace SDKModule {

struct SdkPayResult {
    bool Success = false;
    bool Cancel = false;
    std::optional<std::string> ProductId;
    std::optional<std::string> ExtInfo;  // as the SDK reports it for the payment
    std::optional<std::string> Message;

    // True exactly when neither Success nor Cancel.
    bool Failed() const { return !Success && !Cancel; }
};

}  // namespace SDKModule
