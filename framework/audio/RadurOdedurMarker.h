#pragma once
// A tempo marker of a music track.

#include <cstdint>

namespace RadurOdedur::Configs {

class RadurOdedurMarker final {
public:
    int32_t BarNumber = 0;
    float Tempo = 0.0f;
    int32_t BeatsPerBar = 0;
    float BeatDuration = 0.0f;
    int32_t KeyCenter = 0;
};

}  // namespace RadurOdedur::Configs
