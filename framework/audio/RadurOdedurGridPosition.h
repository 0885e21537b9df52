#pragma once
// A position on the music grid.


namespace RadurOdedur::Configs {

class RadurOdedurGridPosition final {
public:
    float Bar = 0.0f;
    float Beat = 0.0f;
};

}  // namespace RadurOdedur::Configs
