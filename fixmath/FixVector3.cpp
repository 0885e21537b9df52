/*
 * Defines the one non-inline member, since only its text formatting needs fmt.
 */
#include "fixmath/FixVector3.h"

#include <fmt/format.h>

namespace BattleSystem {

std::string FixVector3::ToString() const {
    return fmt::format("x:{} y:{} z:{}", x.ToString(), y.ToString(), z.ToString());
}

}  // namespace BattleSystem
