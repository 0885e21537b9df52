#pragma once
// How a track is left towards a target.

#include <optional>

#include "framework/audio/RadurOdedurNamedReference.h"
#include "framework/audio/RadurOdedurGridPosition.h"

namespace RadurOdedur::Configs {

class RadurOdedurTransitionExit final {
public:
    std::optional<RadurOdedurNamedReference> Target{};
    float FadeOutTime = 0.0f;
    float ExitOffset = 0.0f;
    float Interval = 0.0f;
    std::optional<RadurOdedurGridPosition> GridLength{};
};

}  // namespace RadurOdedur::Configs
