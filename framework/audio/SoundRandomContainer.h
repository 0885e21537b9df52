#pragma once
// A container that plays its child events in random order.


#include "framework/audio/AudioEvent3D.h"

namespace RadurOdedur::Configs {

class SoundRandomContainer final : public AudioEvent3D {
public:
    bool AvoidRepeat = true;
    bool RandomOnLoop = false;
    bool random = true;
    bool loop = false;
    float CrossFadeTime = 0.5f;
};

}  // namespace RadurOdedur::Configs
