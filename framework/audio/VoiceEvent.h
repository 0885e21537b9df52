/*
 * Data for a voice event: one clip, a clip list and switch mappings may all be set together.
 */
#pragma once
// A voice line event, optionally chosen by an audio switch.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/audio/AudioEvent3D.h"
#include "framework/audio/RadurOdedurNamedReference.h"

namespace RadurOdedur::Configs {

class VoiceEvent final : public AudioEvent3D {
public:
    int32_t PlayLogic = 0;
    bool AvoidRepeat = true;
    std::optional<RadurOdedurNamedReference> AudioSwitchReference{};
    // Each entry pairs a name with an AudioEvent, not with an AudioClip.
    std::optional<std::vector<RadurOdedurMapping>> SwitchClipMappings{};
    std::shared_ptr<AudioClip> Clip{};
    std::optional<std::vector<std::shared_ptr<AudioClip>>> Clips{};
};

}  // namespace RadurOdedur::Configs
