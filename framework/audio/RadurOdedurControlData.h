#pragma once
// One mixer parameter an event controls.

#include <cstdint>
#include <string>

namespace RadurOdedur::Configs {

class RadurOdedurControlData final {
public:
    std::string paramName{};
    int32_t paramType = 0;
    float value = 0.0f;
    float fadeTime = 0.0f;
};

}  // namespace RadurOdedur::Configs
