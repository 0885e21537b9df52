#pragma once
// A singleton holding the platform code and the platform parameters for game code. Parameter
// keys compare without regard to letter case (ASCII), so "Channel" and "channel" are one entry.
// Main thread; no locks.

#include <map>
#include <string>
#include <string_view>

namespace SDKModule {

class SDK final {
public:
    struct KeyLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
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
