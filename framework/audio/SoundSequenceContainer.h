#pragma once
// A container that plays its child events in sequence.


#include "framework/audio/AudioEvent3D.h"

namespace RadurOdedur::Configs {

class SoundSequenceContainer final : public AudioEvent3D {
public:
};

}  // namespace RadurOdedur::Configs
