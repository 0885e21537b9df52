/*
 * Supplies the float vector's length, equality, hash and text; Equals and GetHashCode share one
 * rule for zeros and NaNs, so equal vectors hash alike.
 */
#include "fixmath/NormalVector2.h"

#include <bit>
#include <cmath>

#include "fixmath/detail/RawMath.h"
#include "platform/text/NumberFormat.h"

namespace BattleSystem {

namespace {

std::int32_t FloatHash(float value) {
    // Subtracting 1 wraps +0 to 0xFFFFFFFF, so zeros and NaNs alone pass the test; infinities keep
    // their bits.
    auto bits = std::bit_cast<std::uint32_t>(value);
    // Both zeros and every NaN share one hash, as float Equals has them equal.
    if (((bits - 1u) & 0x7FFFFFFFu) >= 0x7F800000u) bits &= 0x7F800000u;
    return static_cast<std::int32_t>(bits);
}

bool FloatEquals(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

// (3, 4) gives sqrt(25) = 5.
float NormalVector2::Magnitude(NormalVector2 a) { return std::sqrt(SqrMagnitude(a)); }

bool NormalVector2::Equals(NormalVector2 other) const { return FloatEquals(x, other.x) && FloatEquals(y, other.y); }

std::int32_t NormalVector2::GetHashCode() const { return detail::WrapAdd32(FloatHash(x), FloatHash(y)); }

std::string NormalVector2::ToString() const {
    return "x:" + Text::NumberFormat::Format(x, "") + " y:" + Text::NumberFormat::Format(y, "");
}

}  // namespace BattleSystem
