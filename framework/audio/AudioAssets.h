#pragma once
// The engine assets the audio records point at. The engine keeps no audio of its own here, so
// these are plain stand-ins: a clip known by name and a curve of keyframes.

#include <string>
#include <vector>

namespace RadurOdedur::Configs {

// An audio clip asset, by its address.
struct AudioClip {
    std::string name;
};

// An animation curve: (time, value) keyframes in time order.
struct AnimationCurve {
    struct Key {
        float time = 0.0f;
        float value = 0.0f;
    };
    std::vector<Key> keys;
};

}  // namespace RadurOdedur::Configs
