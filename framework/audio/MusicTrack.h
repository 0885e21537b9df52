/*
 * Plain data for one music track: its clip, loop settings, transition rules and tempo markers,
 * added to the shared AudioEvent fields.
 */
#pragma once
// One music track with transitions, markers and its loop style.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/audio/AudioEvent.h"
#include "framework/audio/RadurOdedurTransitionEntry.h"
#include "framework/audio/RadurOdedurTransitionExit.h"
#include "framework/audio/RadurOdedurMarker.h"
#include "framework/audio/RadurOdedurGridPosition.h"

namespace RadurOdedur::Configs {

class MusicTrack final : public AudioEvent {
public:
    int32_t LoopCount = 0;
    bool OverrideTransition = false;
    std::optional<std::vector<RadurOdedurTransitionEntry>> TransitionEntryConditions{};
    std::optional<std::vector<RadurOdedurTransitionExit>> TransitionExitConditions{};
    std::optional<std::vector<RadurOdedurMarker>> Markers{};
    float PickupBeats = 0.0f;
    // Optional because a default position already reads as bar 0, beat 0; only absence can tell
    // "no exit position" from that one.
    std::optional<RadurOdedurGridPosition> ExitPosition{};
    bool UseDefaultLoopStyle = true;
    std::shared_ptr<AudioClip> Clip{};
};

}  // namespace RadurOdedur::Configs
