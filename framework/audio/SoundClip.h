#pragma once
// A sound event that plays one clip.

#include <memory>

#include "framework/audio/AudioEvent3D.h"

namespace RadurOdedur::Configs {

class SoundClip final : public AudioEvent3D {
public:
    std::shared_ptr<AudioClip> Clip{};
    bool Loop = false;
    bool SeekRandomPosition = false;
};

}  // namespace RadurOdedur::Configs
