#pragma once
// A singleton holding the platform code and the platform parameters for game code. Parameter
// keys compare ordinally without regard to case, for every letter (Unicode simple case folding,
// Text::CompareIgnoreCase): "Channel", "CHANNEL" and "channel" are one entry, and so are "Äpfel"
// and "äPFEL". Main thread; no locks.
//
//     auto& params = SDKModule::SDK::Instance().PlatformParams();
//     params["Channel"] = "cn";
//     params.at("CHANNEL");   // "cn"

#include <map>
#include <string>

#include "platform/text/CaseFold.h"

namespace SDKModule {

class SDK final {
public:
    using KeyLess = Text::IgnoreCaseLess;
    using Params = std::map<std::string, std::string, KeyLess>;

    static SDK& Instance();

    const std::string& Code() const { return code_; }
    void SetCode(std::string code) { code_ = std::move(code); }
    // The map itself stays; its contents may be changed by anyone.
    Params& PlatformParams() { return platformParams_; }

private:
    SDK() = default;
    std::string code_;
    Params platformParams_;
};

}  // namespace SDKModule
