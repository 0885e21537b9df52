/*
 * Holds music container settings on top of AudioEvent directly, so it has none of the spatial or
 * voice-limit fields of AudioEvent3D.
 */
#pragma once
// A music container that plays its tracks in random order.

#include <cstdint>
#include <optional>
#include <vector>

#include "framework/audio/AudioEvent.h"
#include "framework/audio/RadurOdedurTransitionEntry.h"
#include "framework/audio/RadurOdedurTransitionExit.h"

namespace RadurOdedur::Configs {

class MusicRandomContainer final : public AudioEvent {
public:
    int32_t LoopCount = 0;
    bool OverrideTransition = false;
    // Both lists start absent, which stays distinct from present but empty.
    std::optional<std::vector<RadurOdedurTransitionEntry>> TransitionEntryConditions{};
    std::optional<std::vector<RadurOdedurTransitionExit>> TransitionExitConditions{};
    bool AvoidRepeat = true;
    bool RandomOnLoop = false;
};

}  // namespace RadurOdedur::Configs
