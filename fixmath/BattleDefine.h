#pragma once
// BattleDefine: the battle simulation's frame rate. BattleFix64Utils::frameDelta is the fixed-point
// counterpart of FRAME_DELTA (raw 136); use that one inside the simulation, this one for display.

#include <cstdint>

namespace BattleSystem {

class BattleDefine final {
public:
    BattleDefine() = delete;

    static constexpr std::int32_t FRAME = 30;
    static constexpr double FRAME_DELTA = 0.03333333333333333;  // one thirtieth
};

}  // namespace BattleSystem
