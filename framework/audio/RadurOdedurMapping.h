#pragma once
// A name mapped to an audio event.

#include <memory>
#include <string>

namespace RadurOdedur::Configs {

class AudioEvent;

class RadurOdedurMapping final {
public:
    std::string Name{};
    std::shared_ptr<AudioEvent> Event{};
};

}  // namespace RadurOdedur::Configs
