/*
 * Pins the battle constants to the exact numbers they hold in fixed point, where a raw value of
 * 4096 stands for 1. A table compares raw values, so lost fractions show. Another test writes to
 * bombingDur, which is shared and writable, and puts it back. The last ties the frame rate, its
 * floating-point step and the fixed-point step together.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "fixmath/BattleDefine.h"
#include "fixmath/BattleFix64Utils.h"
#include "fixmath/FixVector2.h"

namespace {

using namespace BattleSystem;

TEST(BattleFix64Utils, StartValues) {
    struct Case {
        const char* name;
        // Bound by reference, so the loop reads the shared object itself and not a copy.
        const Fix64& field;
        std::int64_t raw;
    } cases[] = {
        {"angle1", BattleFix64Utils::angle1, 30720},     {"angle2", BattleFix64Utils::angle2, 92160},
        {"angle3", BattleFix64Utils::angle3, 153600},    {"angle4", BattleFix64Utils::angle4, 215040},
        {"angle5", BattleFix64Utils::angle5, 737280},    {"angle6", BattleFix64Utils::angle6, 122880},
        {"roleAngle1", BattleFix64Utils::roleAngle1, 61440}, {"roleAngle2", BattleFix64Utils::roleAngle2, 184320},
        {"half", BattleFix64Utils::half, 2048},          {"wee", BattleFix64Utils::wee, 0},
        {"negative", BattleFix64Utils::negative, -4096}, {"frameDelta", BattleFix64Utils::frameDelta, 136},
        {"five", BattleFix64Utils::five, 20480},         {"threeSix", BattleFix64Utils::threeSix, 1474560},
        {"gunPos", BattleFix64Utils::gunPos, 34816},     {"pi", BattleFix64Utils::pi, 52703232},
        {"two", BattleFix64Utils::two, 8192},            {"centi", BattleFix64Utils::centi, 40},
        {"tenth", BattleFix64Utils::tenth, 409},         {"cirtPre", BattleFix64Utils::cirtPre, 3072},
        {"bornTime", BattleFix64Utils::bornTime, 4915},  {"one", BattleFix64Utils::one, 4096},
        {"rate", BattleFix64Utils::rate, 3276},          {"cArgs1", BattleFix64Utils::cArgs1, 327},
        {"bombingDur", BattleFix64Utils::bombingDur, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.field.rawValue, c.raw) << c.name;
    EXPECT_EQ(BattleFix64Utils::pi.AsFloat(), 12867.0f);  // the whole number, not π
    EXPECT_EQ(BattleFix64Utils::threeSix.AsFloat(), 360.0f);
    EXPECT_EQ(BattleFix64Utils::bombingDur.AsFloat(), 0.0f);
}

TEST(BattleFix64Utils, WrittenValuesAreSeenByLaterReaders) {
    const Fix64 saved = BattleFix64Utils::bombingDur;
    BattleFix64Utils::bombingDur = Fix64(3);
    EXPECT_EQ(BattleFix64Utils::bombingDur, Fix64(3));
    BattleFix64Utils::bombingDur.add(Fix64(1));
    EXPECT_EQ(BattleFix64Utils::bombingDur, Fix64(4));
    // StartValues expects 0 here and may run afterwards. A failed EXPECT doesn't leave the test,
    // so this line is still reached.
    BattleFix64Utils::bombingDur = saved;
}

TEST(BattleDefine, FrameRate) {
    // decltype of a plain name gives its declared type, const included.
    static_assert(std::is_same_v<decltype(BattleDefine::FRAME), const std::int32_t>);
    EXPECT_EQ(BattleDefine::FRAME, 30);
    EXPECT_EQ(BattleDefine::FRAME_DELTA, 1.0 / 30.0);
    // 4096 / 30 is 136.53; the fraction is cut, which leaves raw 136.
    EXPECT_EQ(Fix64(BattleDefine::FRAME_DELTA), BattleFix64Utils::frameDelta);
}

}  // namespace
