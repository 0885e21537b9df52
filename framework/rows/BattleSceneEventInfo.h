#pragma once
// One event placed in a battle scene (not a table row): which event row it plays, where and when.
//
// A new one has every field zero or none. Clear() drops the event row and keeps the rest.

#include <cstdint>
#include <memory>

#include "fixmath/Fix64.h"
#include "framework/rows/BattleMapEventConfig.h"

namespace BattleSystem {

class BattleSceneEventInfo final {
public:
    uint64_t UUID = 0;
    // The event row; shared with the table or the code that built it (kept alive while held).
    std::shared_ptr<const BattleMapEventConfig> eventConfig;
    double eventPoint = 0.0;
    Fix64 triggerTime{};

    void Clear() noexcept { eventConfig.reset(); }
};

}  // namespace BattleSystem
