#pragma once
// How a track is entered from a source.

#include <optional>

#include "framework/audio/RadurOdedurNamedReference.h"

namespace RadurOdedur::Configs {

class RadurOdedurTransitionEntry final {
public:
    std::optional<RadurOdedurNamedReference> Source{};
    float FadeInTime = 0.0f;
    float EntryOffset = 0.0f;
    std::optional<RadurOdedurNamedReference> TransitionSegment{};
};

}  // namespace RadurOdedur::Configs
