/*
 * Formats the vector as text, for example "x:3 y:-4".
 */
#include "fixmath/IntVector2.h"

#include <fmt/format.h>

namespace BattleSystem {

std::string IntVector2::ToString() const { return fmt::format("x:{} y:{}", x, y); }

}  // namespace BattleSystem
