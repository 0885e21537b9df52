#pragma once
// A payment as game code asks for it (SdkBridge::Pay). The caller owns it; the bridge only reads
// it during Pay. Every text starts absent except ProductCount ("1"); absent and empty differ
// (an empty ProductCount is sent empty, an absent one as "1").

#include <cstdint>
#include <optional>
#include <string>

namespace SDKModule {

struct SdkPayRequest {
    std::optional<std::string> ExtInfo;  // the caller's free text, sent with the payment
    std::optional<std::string> ProductId;
    std::optional<std::string> ProductName;
    std::optional<std::string> ProductDesc;
    std::optional<std::string> ProductCount = std::string("1");
    int32_t ProductPrice = 0;  // in fen (hundredths of the currency unit)
    std::optional<std::string> CurrencyName;
    std::optional<std::string> ExchangeRate;
    std::optional<std::string> RoleId;
    std::optional<std::string> RoleName;
    std::optional<std::string> ServerId;
    std::optional<std::string> ServerName;
    std::optional<std::string> Timestamp;  // carried, not sent to the SDK
    std::optional<std::string> Sign;       // carried, not sent to the SDK
};

}  // namespace SDKModule
