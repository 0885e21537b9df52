/*
 * Joins both components' Fix64 texts here, so FixVector2.h itself includes no fmt header.
 */
#include "fixmath/FixVector2.h"

#include <fmt/format.h>

namespace BattleSystem {

std::string FixVector2::ToString() const { return fmt::format("x:{} y:{}", x.ToString(), y.ToString()); }

}  // namespace BattleSystem
