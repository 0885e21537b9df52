#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "fixmath/BattleDefine.h"
#include "fixmath/BattleEnums.h"
#include "fixmath/BattleFix64Utils.h"
#include "fixmath/FixVector2.h"

namespace {

using namespace BattleSystem;

template <class E>
constexpr auto N(E e) {
    return static_cast<std::underlying_type_t<E>>(e);
}

TEST(BattleFix64Utils, StartValues) {
    struct Case {
        const char* name;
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
    BattleFix64Utils::bombingDur = saved;
}

TEST(BattleDefine, FrameRate) {
    static_assert(std::is_same_v<decltype(BattleDefine::FRAME), const std::int32_t>);
    EXPECT_EQ(BattleDefine::FRAME, 30);
    EXPECT_EQ(BattleDefine::FRAME_DELTA, 1.0 / 30.0);
    EXPECT_EQ(Fix64(BattleDefine::FRAME_DELTA), BattleFix64Utils::frameDelta);
}

// The underlying types are part of the contract: tables store the codes in them.
static_assert(std::is_same_v<std::underlying_type_t<BattleEffectType>, std::int16_t>);
static_assert(std::is_same_v<std::underlying_type_t<BattleItemType>, std::int16_t>);
static_assert(std::is_same_v<std::underlying_type_t<BattleSkillState>, std::uint8_t>);
static_assert(std::is_same_v<std::underlying_type_t<BattleImmunityBuffType>, std::uint32_t>);
static_assert(std::is_same_v<std::underlying_type_t<ERoleStatus>, std::uint32_t>);
static_assert(std::is_same_v<std::underlying_type_t<PathFindingType>, std::uint32_t>);
static_assert(std::is_same_v<std::underlying_type_t<BattleConstEnum>, std::int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<EffectCreatePos>, std::int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<BattleEffectLevelType>, std::int32_t>);

// A member, its text for the failure message, and the number it must have.
#define NUMBER(member, number) {#member, N(member), number}

TEST(BattleEnums, MembersKeepTheirNumbers) {
    struct Case {
        const char* label;
        long long value, expected;
    } cases[] = {
        NUMBER(BattleEffectType::Defense, 22),
        NUMBER(BattleEffectType::Shield, 23),
        NUMBER(CalculatedDamageConditionType::TargetHpAboveDamageAdd, 1001),
        NUMBER(CalculatedDamageConditionType::DroneDamageByKillCount, 1005),
        NUMBER(BattleEffectLevelType::Max, -1),
        NUMBER(CreateEffectDir::None, 1),
        NUMBER(BattleBuffEffectType::INJURY_SHIELD, 6),
        NUMBER(BattleBuffEffectType::ReduceMaxHp, 19),
        NUMBER(BattleConstEnum::CreateMonsterArea, 1),
        NUMBER(BattleConstEnum::BombingDur, 36),
        NUMBER(BattleConstEnum::TowerAutoSelectTime, 103),
        NUMBER(BattleEffectIdsType::BULLET_HIT_ADD_SEFL_EFFECT, 3),
        NUMBER(BattleEffectIdsType::RANGE_HIT_ADD_EFFECT, 5),
        NUMBER(BattleEffectIdsType::RANGE_HIT_ADD_SELF_EFFECT, 6),
        NUMBER(BattleEffectIdsType::BULLET_SECONDARY_ADD_SELF_EFFECT, 38),
        NUMBER(BattleEffectIdsType::BULLET_THREE_ADD_SELF_EFFECT, 40),
        NUMBER(BattleEffectIdsType::STRAIGHT_LINE_BOUNCE_EFFECT_ID, 42),
        NUMBER(BattleEffectIdsType::SUB_EFFECT_CREATE_ZERO_MAIN_EFFECT, 44),
        NUMBER(BattleEffectIdsType::SKILL_UNLOCK, 99),
        NUMBER(BattleEffectIdsType::COUNT, 100),
        NUMBER(BattleSkillPropertyType::DAMAGE_C0EFFICIENT, 1),
        NUMBER(BattleSkillPropertyType::RANGE_THREE_INTERVAL_FRAME, 85),
        NUMBER(BattleSkillPropertyType::COUNT, 86),
        NUMBER(EffectCreatePos::None, 0),
        NUMBER(EffectCreatePos::effectPos, 37),
        NUMBER(EffectCreatePos::SupplyReward, 64),
        NUMBER(HitTargetTriggerEnum::HitAddOrDelete, 26),
        NUMBER(HitTargetTriggerEnum::ExplosionHolderStates, 29),
        NUMBER(SearchType::FollowMoveEnemy, 13),
        NUMBER(BattleIntervalType::GrantSkillChoice, 21),
        NUMBER(BattleSkillIgnoreType::IgnoreFireType, 3),
        NUMBER(BattleSkillState::End, 3),
        NUMBER(BattleStateType::ManualMovement, 10),
        NUMBER(PathFindingType::MoveLeftAndRight, 11),
        NUMBER(EffectMoveDirType::FollowParentEffectPath, 27),
        NUMBER(BattleImmunityBuffType::ImmunityBurning, 8388608),
        NUMBER(ERoleStatus::BURNING, 524288),
        NUMBER(GemTriggetPropertyType::AddAttackDamage, 20),
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.label;
}

#undef NUMBER

TEST(BattleEnums, BitSetsCombine) {
    EXPECT_EQ(N(ERoleStatus::STUN | ERoleStatus::FREEZE), 6u);
    ERoleStatus status = ERoleStatus::NORMAL;
    status |= ERoleStatus::BLEED;
    status |= ERoleStatus::SILENCE;
    EXPECT_EQ((status & ERoleStatus::BLEED), ERoleStatus::BLEED);
    status &= ~ERoleStatus::BLEED;
    EXPECT_EQ(status, ERoleStatus::SILENCE);
    EXPECT_EQ(N(BattleImmunityBuffType::ImmunityFreeze | BattleImmunityBuffType::ImmunityStun), 6u);
    const BattleImmunityBuffType fire = BattleImmunityBuffType::ImmunityFire;
    EXPECT_EQ(fire ^ fire, BattleImmunityBuffType::None);
}

}  // namespace
