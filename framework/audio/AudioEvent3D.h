/*
 * Adds spatial, random-variation and voice-limit settings to the plain AudioEvent fields, as data
 * with defaults and no logic of its own.
 */
#pragma once
// Abstract audio event with spatial and playback-limit settings. Abstract: only its derived events are created.

#include <cstdint>
#include <memory>

#include "framework/audio/AudioEvent.h"
#include "framework/audio/VoiceLimiter.h"

namespace RadurOdedur::Configs {

class AudioEvent3D : public AudioEvent {
public:
    bool OverrideSpatial = false;
    bool Is3D = false;
    float MinDistance = 1.0f;
    float MaxDistance = 50.0f;
    float SpatialBlend = 1.0f;
    float SpreadWidth = 0.0f;
    int32_t RollOffMode = 0;
    std::shared_ptr<AnimationCurve> AttenuationCurve{};
    bool RandomizeVolume = false;
    float VolumeRandomRange = 0.1f;
    bool RandomizePitch = false;
    float PitchRandomRange = 0.1f;
    float Probability = 100.0f;
    bool EnableVoiceLimit = false;
    // The type is written with its full path because the member has the same name, which hides the
    // type inside this class. The pointer is null until a limiter is assigned.
    std::shared_ptr<::RadurOdedur::Configs::VoiceLimiter> VoiceLimiter{};
    int32_t VoiceLimitGlobal = 8;
    int32_t VoiceLimitPerObject = 2;
    int32_t Priority = 127;

protected:
    AudioEvent3D() = default;
};

}  // namespace RadurOdedur::Configs
