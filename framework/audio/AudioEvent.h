#pragma once
// Abstract base of every audio event: mix, filters, fades, mappings and the container tree. Abstract: only its derived events are created.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/audio/AudioAssets.h"
#include "framework/audio/RadurOdedurMapping.h"
#include "framework/audio/RadurOdedurControlData.h"

namespace RadurOdedur::Configs {

class AudioEvent {
public:
    virtual ~AudioEvent() = default;

    bool IndependentEvent = false;
    bool OverrideControls = false;
    float Volume = 1.0f;
    float Pitch = 1.0f;
    float Pan = 0.0f;
    bool LowPassFilter = false;
    float LowPassResonance = 1.0f;
    bool UseCustomCurve = false;
    std::shared_ptr<AnimationCurve> LowPassCurve{};
    float LowPassCutoff = 22000.0f;
    bool HighPassFilter = false;
    float HighPassResonance = 1.0f;
    float HighPassCutoff = 10.0f;
    bool SubMixer = false;
    std::string AudioMixer{};
    float FadeInTime = 0.0f;
    float FadeOutTime = 0.0f;
    std::optional<std::vector<RadurOdedurMapping>> Mappings{};
    bool EnableMixerControll = false;
    std::optional<std::vector<RadurOdedurControlData>> ControlData{};
    // Weak: the parent holds its children in ChildEvents, so a strong link back would leak both.
    std::weak_ptr<AudioEvent> ParentContainer{};
    std::optional<std::vector<std::shared_ptr<AudioEvent>>> ChildEvents{};

protected:
    AudioEvent() = default;
};

}  // namespace RadurOdedur::Configs
