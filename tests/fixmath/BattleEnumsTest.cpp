// The battle vocabulary against one table: every enumeration with its underlying type, and every
// member with its number in declaration order. A member the header lacks fails to compile here; a
// member or enumeration the header has beyond the table, or in another order, fails the scan of
// the header below.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "fixmath/BattleEnums.h"

namespace {

using namespace BattleSystem;

// One enumerator with two numbers that come from different places. In the table, value is what the
// compiler gives for the enumerator and expected is typed by hand, so a renumbered header makes
// them differ. In records scanned from the header's text both hold the same parsed number.
struct Member {
    std::string name;
    // Widened to a signed type of at least 64 bits, so one record can hold the -1 of
    // BattleEffectLevelType::Max as well as the unsigned bit values up to 8388608. It also makes a
    // failed check print a number: BattleSkillState is based on std::uint8_t, which a stream would
    // write as a character.
    long long value;     // as compiled
    long long expected;  // as the table says
};

// Filled by two producers: Vocabulary() from the compiled enumerations and DeclaredInHeader() from
// the header's text. Sharing one shape lets a test compare the two field by field. The members
// stay in declaration order, and that order is part of what is checked.
struct Enumeration {
    std::string name;
    // The spelling and not the type itself. The table's text is later compared with the header's
    // as a string, so std::int32_t and int32_t would count as different even where they name the
    // same type.
    std::string type;
    // Worked out at compile time but carried as a flag, so a wrong underlying type becomes a
    // failed expectation that names the enumeration, and not a build error.
    bool typeMatches;
    std::vector<Member> members;
};

// The name is made from the same token that is compiled, so the two can't drift apart. The bare
// enumerator relies on the using enum inside ENUMERATION, which is why this macro belongs in that
// macro's member list. The cast is needed because scoped enumerations don't convert to integers by
// themselves. MEMBER(INJURY_SHIELD, 6) gives the text INJURY_SHIELD, the compiled number and the
// hand-written 6.
#define MEMBER(member, number) Member{#member, static_cast<long long>(member), number}
// The lambda, called on the spot, gives each row a scope of its own for using enum. Names such as
// None and Normal recur across the enumerations, so pulling two of them into one scope would
// clash. The variadic part lets the member list keep its commas. E serves both as the type to
// inspect and, turned into text, as the row's name; T is likewise compared as a type and kept as
// text.
#define ENUMERATION(E, T, ...)                                            \
    Enumeration{#E, #T, std::is_same_v<std::underlying_type_t<E>, T>, [] { \
                    using enum E;                                         \
                    return std::vector<Member>{__VA_ARGS__};              \
                }()}

// The table is built on the first call and kept for the rest of the run, so the returned reference
// stays valid and the tests can loop over it without copying. It is const, so the three tests that
// read it can run in whichever order.
const std::vector<Enumeration>& Vocabulary() {
    // Rows are looked up by name, so their order is free, but members must follow the header's
    // order. Numbers are written out because position doesn't give them: BattleEffectIdsType
    // leaves out 4, 39 and 41 and jumps from 44 to 99, BattleEffectType goes from 14 to 22,
    // CreateEffectDir::None is 1 and BattleEffectLevelType starts at -1. Where COUNT appears it is
    // one above the highest other number, 86 after 85 and 100 after 99. A new enumeration needs a
    // row here and a new total in the first test.
    static const std::vector<Enumeration> table = {
    ENUMERATION(BattleBehavoirConditionType, std::int32_t,
        MEMBER(None, 0), MEMBER(And, 1), MEMBER(Or, 2)),
    ENUMERATION(BattleBuffEffectType, std::int32_t,
        MEMBER(None, 0), MEMBER(CHANGE_PROPTY, 1), MEMBER(INJURY_SHIELD, 6), MEMBER(INJUR_EFFECT_SHIELD, 7),
        MEMBER(CHANGE_PROPTY_NUM, 8), MEMBER(CHANGE_OTHER_SKILL_DATA, 9), MEMBER(FORBID_EFFECT, 10),
        MEMBER(ImmunityBuff, 11), MEMBER(Reorn, 12), MEMBER(InfiniteHp, 13), MEMBER(AtkNumInterval, 14),
        MEMBER(CollisionChangeEffectData, 15), MEMBER(Other, 16), MEMBER(ReduceMaxHp, 19)),
    ENUMERATION(BattleBuffExtend, std::int32_t,
        MEMBER(ParalysisExtend, 1), MEMBER(FreezeExtend, 2), MEMBER(StunExtend, 3), MEMBER(DebuffExtend, 4)),
    ENUMERATION(BattleCollisionHolderType, std::int32_t,
        MEMBER(PlayerModel, 0), MEMBER(PlayerEffect, 1), MEMBER(PlayerDetectionEffect, 2),
        MEMBER(MonsterModel, 3), MEMBER(MansterEffect, 4), MEMBER(Terrain, 5)),
    ENUMERATION(BattleConstEnum, std::int32_t,
        MEMBER(CreateMonsterArea, 1), MEMBER(CollisionCoeff, 2), MEMBER(RepelCoeff, 3),
        MEMBER(ChariotEffectTypes, 4), MEMBER(DefenseEffectTypes, 5), MEMBER(ModuleNum, 6),
        MEMBER(SkillMaxLevel, 7), MEMBER(ModuleMaxLevel, 8), MEMBER(LuckBoxWeights, 9),
        MEMBER(LuckBoxAmendSection, 10), MEMBER(LuckBoxDraw, 11), MEMBER(RepelSpeed, 12),
        MEMBER(CreateMonsterOffset, 13), MEMBER(SceneItemScale, 14), MEMBER(Xoffset, 15),
        MEMBER(TouchSceneItemRange, 16), MEMBER(GrowthPropsBuffId, 17), MEMBER(EffectDurHeight, 18),
        MEMBER(FightPos, 19), MEMBER(SkillCeneterY, 20), MEMBER(WallState, 21), MEMBER(ZombieMonsterPool, 22),
        MEMBER(ZombieBossId, 23), MEMBER(ZombieBuffPool, 24), MEMBER(ZombieLevelMaxCount, 25),
        MEMBER(ZombieBossLevel, 26), MEMBER(FortPos, 27), MEMBER(TalenCount, 28),
        MEMBER(TalentRecoverSpeed, 29), MEMBER(GunDefaultId, 30), MEMBER(CrisisLimitTime, 31),
        MEMBER(CoOpChallengeLimitTime, 32), MEMBER(FrameHomerPos, 33), MEMBER(FramePartnerPos, 34),
        MEMBER(FrameSelectWaitTime, 35), MEMBER(BombingDur, 36), MEMBER(PlayerSkillId, 37),
        MEMBER(HeavyTankEffectId, 38), MEMBER(SteelFloodId, 39), MEMBER(CatchDollEffectId, 40),
        MEMBER(CatchDollDownEffectId, 41), MEMBER(emjType, 42), MEMBER(emjPosOffset, 43),
        MEMBER(quickPosOffset, 44), MEMBER(battleRange, 45), MEMBER(battleCardCount, 46),
        MEMBER(rebornTime, 47), MEMBER(bossHpState, 48), MEMBER(allianceWarPoints, 49),
        MEMBER(allianceWarEvent, 50), MEMBER(distance, 51), MEMBER(bossSearchDis, 52), MEMBER(bossBuffId, 53),
        MEMBER(bossBuffTime, 54), MEMBER(bossFixBuffTime, 55), MEMBER(bossThrust, 56),
        MEMBER(skillTipsTime, 57), MEMBER(monsterBulletDistance, 58), MEMBER(playerDefualtId, 59),
        MEMBER(guidPreResId, 60), MEMBER(bloodRange, 61), MEMBER(bloodParam, 62), MEMBER(bloodNum, 63),
        MEMBER(deathTime, 64), MEMBER(dropBulletTime, 65), MEMBER(unlockDurTime, 66),
        MEMBER(playerSkillEffect, 67), MEMBER(effectMoveRange, 68), MEMBER(bloodRes, 69),
        MEMBER(bloodGroundRes, 70), MEMBER(bloodGroundRandom, 71), MEMBER(guideIds, 72), MEMBER(turnTime, 73),
        MEMBER(floaterMax, 74), MEMBER(disDamageRate, 75), MEMBER(zombieLimitTime, 76),
        MEMBER(carSpeedChange, 77), MEMBER(saveBodyId, 78), MEMBER(bossCreatePos, 79), MEMBER(wallAlpha, 80),
        MEMBER(repelPosSpeed, 81), MEMBER(nameOffsetPos, 82), MEMBER(playerSubType, 83),
        MEMBER(levelUpResId, 84), MEMBER(boxDelayTime, 85), MEMBER(secoundCarChangeSpeed, 86),
        MEMBER(searchY, 87), MEMBER(decisiveLimitTime, 88), MEMBER(droneTime, 89), MEMBER(droneCreatePos, 90),
        MEMBER(droneMoveRange, 91), MEMBER(touchRate, 92), MEMBER(Alliance_War_LimitTime, 93),
        MEMBER(reCastSkillDelayTime, 94), MEMBER(DupLimitTime, 95), MEMBER(RescueLimitTime, 96),
        MEMBER(MonsterBossHpercent, 97), MEMBER(StraightLineBounndRange, 98), MEMBER(EffectKillLimitCount, 99),
        MEMBER(WallDistanceOffset, 100), MEMBER(ImmunityResistanceDurationList, 101),
        MEMBER(ImmunityBuffResistanceIds, 102), MEMBER(TowerAutoSelectTime, 103)),
    ENUMERATION(BattleCustomHpType, std::int32_t,
        MEMBER(None, 0), MEMBER(Hide, 1), MEMBER(TopHp, 2), MEMBER(BottomHp, 3)),
    ENUMERATION(BattleEffectAddJudgeType, std::int32_t,
        MEMBER(None, 0), MEMBER(ID, 1), MEMBER(Type, 2)),
    ENUMERATION(BattleEffectAddType, std::int32_t,
        MEMBER(None, 0), MEMBER(Superposition, 1), MEMBER(Cover, 2), MEMBER(NumberSup, 3), MEMBER(Replace, 4),
        MEMBER(ShieldAdd, 5)),
    ENUMERATION(BattleEffectArgsType, std::int32_t,
        MEMBER(None, 0), MEMBER(PenetrateChangeVolume, 1)),
    ENUMERATION(BattleEffectCreatePosType, std::int32_t,
        MEMBER(SearchPos, 1), MEMBER(SearchFixX, 2), MEMBER(SearchFixY, 3), MEMBER(SourcePos, 4),
        MEMBER(SourceGunPos, 5), MEMBER(ConfigPos, 6), MEMBER(LinePos, 7), MEMBER(ParentEffectPos, 8),
        MEMBER(ConfigSequencePos, 9), MEMBER(ParentEffectChildPos, 10), MEMBER(ParentEffectLockEnemyPos, 11),
        MEMBER(EffecttPos, 12), MEMBER(TargetMonsterPos, 13), MEMBER(RandomRangePos, 14),
        MEMBER(TargetPos, 15), MEMBER(ParentEffectComTargetPos, 16), MEMBER(CircleRandmoEnemyPos, 17),
        MEMBER(ParentEffectRandomRadiusPos, 18), MEMBER(ParentEffectChildPosCanMove, 19),
        MEMBER(ParentEffectHolderPos, 20), MEMBER(StraightLineRapidFireReboundCreation, 21)),
    ENUMERATION(BattleEffectIdsType, std::int32_t,
        MEMBER(EFFECT_ID, 1), MEMBER(BULLET_HIT_ADD_EFFECT, 2), MEMBER(BULLET_HIT_ADD_SEFL_EFFECT, 3),
        MEMBER(RANGE_HIT_ADD_EFFECT, 5), MEMBER(RANGE_HIT_ADD_SELF_EFFECT, 6),
        MEMBER(RANGE_SECONDARY_HIT_ADD_EFFECT, 7), MEMBER(RANGE_SECONDARY_HIT_ADD_SELF_EFFECT, 8),
        MEMBER(BULLET_SECONDARY_HIT_ADD_EFFECT, 9), MEMBER(BULLET_SECONDARY_HIT_ADD_SELF_EFFECT, 10),
        MEMBER(BULLET_FIRST_HIT_ADD_SELF_EFFECT, 11), MEMBER(BULLET_SECONDARY_FIRST_HIT_ADD_SELF_EFFECT, 12),
        MEMBER(RANGE_THREE_HIT_ADD_EFFECT, 13), MEMBER(RANGE_THREE_HIT_ADD_SELF_EFFECT, 14),
        MEMBER(SECONDARY_EFFECT_MOUNT_MAIN_EFFECT, 15), MEMBER(RANGE_EFFECT_TRIGGER_EFFECT, 16),
        MEMBER(RANGE_EFFECT_MAIN_TARGET_EFFECT, 17), MEMBER(RANGE_EFFECT_CENTER_EFFECT, 18),
        MEMBER(RANGE_EFFECT_END_SELF_EFFECT, 19), MEMBER(BULLET_FIRST_HIT_ADD_EFFECT, 20),
        MEMBER(BULLET_THREE_NEAR_TRIGGER_EFFECT, 21), MEMBER(BULLET_FOUR_DUR_TRIGGER_EFFECT, 22),
        MEMBER(RANGE_FIRST__HIT_ADD_EFFECT, 23), MEMBER(RANGE_BEGIN_ADD_SELF_EFFECT, 24),
        MEMBER(RANGE_CONTINUE_ADD_SELF_EFFECT, 25), MEMBER(BULLET_THIRD_NEAR_TRIGGER_EFFECT, 26),
        MEMBER(RANGE_EFFECT_CENTER_END_EFFECT, 27), MEMBER(BULLET_KILL_TARGET_EFFECT_SELF, 28),
        MEMBER(PENETRATE_END_EFFECT_SELF, 29), MEMBER(BULLET_NEAR_TRIGGER_EFFECT, 30),
        MEMBER(BULLET_MAX_HIT_ADD_SELF_EFFECT, 31), MEMBER(RANGE_MAIN_TARGET_ADD_SELF_EFFECT, 32),
        MEMBER(RANGE_UPDATE_ADD_SELF_EFFECT, 33), MEMBER(RANGE_FIRST_ATTACK_EFFECT, 34),
        MEMBER(BULLET_INTERVAL_ADD_SELF_EFFECT, 35), MEMBER(RANGE_EFFECT_MAX_END_SELF_EFFECT, 36),
        MEMBER(BULLET_END_ADD_SELF_EFFECT, 37), MEMBER(BULLET_SECONDARY_ADD_SELF_EFFECT, 38),
        MEMBER(BULLET_THREE_ADD_SELF_EFFECT, 40), MEMBER(STRAIGHT_LINE_BOUNCE_EFFECT_ID, 42),
        MEMBER(SUB_EFFECT_CREATE_MINUS_ONE_MAIN_EFFECT, 43), MEMBER(SUB_EFFECT_CREATE_ZERO_MAIN_EFFECT, 44),
        MEMBER(SKILL_UNLOCK, 99), MEMBER(COUNT, 100)),
    ENUMERATION(BattleEffectLevelType, std::int32_t,
        MEMBER(Max, -1), MEMBER(MAIN, 0), MEMBER(SECONDARY, 1), MEMBER(THREE, 2), MEMBER(FOUR, 3),
        MEMBER(FIVE, 4)),
    ENUMERATION(BattleEffectMoveType, std::int32_t,
        MEMBER(EnemyDir, 1), MEMBER(EffectDir, 2), MEMBER(HarmonicMotion, 3), MEMBER(MainLine, 4),
        MEMBER(SubLine, 5), MEMBER(RationTarget, 6), MEMBER(RangeChange, 7), MEMBER(RationLockEnemy, 8),
        MEMBER(HomingTarget, 9), MEMBER(SecondEffectMoveWithMainEffect, 10), MEMBER(PlanarBezierCurve, 11),
        MEMBER(EffectDirChangePrefab, 12), MEMBER(SpiralAddSpeed, 13), MEMBER(FollowMainEffectPos, 14),
        MEMBER(FollowParentMainLine, 15), MEMBER(FollowParentEffectPath, 16), MEMBER(FollowMoveSearch, 17)),
    ENUMERATION(BattleEffectType, std::int16_t,
        MEMBER(None, 0), MEMBER(Bullet, 1), MEMBER(Buff, 2), MEMBER(Range, 3), MEMBER(Interval, 4),
        MEMBER(Summon, 5), MEMBER(SceneEvent, 6), MEMBER(Terrain, 7), MEMBER(BulletSplit, 8), MEMBER(Param, 9),
        MEMBER(Move, 10), MEMBER(Kill, 11), MEMBER(Chain, 12), MEMBER(Clear, 13), MEMBER(Normal, 14),
        MEMBER(Defense, 22), MEMBER(Shield, 23)),
    ENUMERATION(BattleFrameOpType, std::int32_t,
        MEMBER(None, 0), MEMBER(SelectSkill, 1), MEMBER(ShootBullet, 2), MEMBER(ClickBattleSkill, 3),
        MEMBER(OpneBox, 4), MEMBER(RandomSelectSkill, 5), MEMBER(SaveSelectSkill, 6), MEMBER(BattleResult, 7),
        MEMBER(ShootState, 8), MEMBER(RefshSkill, 9), MEMBER(RefshBox, 10), MEMBER(CreateDrone, 11),
        MEMBER(MoveDrone, 12), MEMBER(StopDrone, 13), MEMBER(SetBox, 14), MEMBER(CollectibleFusion, 15)),
    ENUMERATION(BattleGroup, std::int32_t,
        MEMBER(Player, 0), MEMBER(Monster, 1)),
    ENUMERATION(BattleGrowthPropsType, std::int32_t,
        MEMBER(None, 0), MEMBER(UnlockRole, 1), MEMBER(RoleSkill, 2), MEMBER(FillBuff, 3)),
    ENUMERATION(BattleImmunityBuffType, std::uint32_t,
        MEMBER(None, 0), MEMBER(ImmunityParalysis, 1), MEMBER(ImmunityFreeze, 2), MEMBER(ImmunityStun, 4),
        MEMBER(ImmunityRepel, 8), MEMBER(ImmunityFrostbite, 16), MEMBER(ImmunityBullet, 32),
        MEMBER(ImmunityBoom, 64), MEMBER(ImmunityLiner, 128), MEMBER(ImmunityGround, 256),
        MEMBER(ImmunityGun, 512), MEMBER(ImmunityElectricity, 1024), MEMBER(ImmunityFire, 2048),
        MEMBER(ImmunityIce, 4096), MEMBER(ImmunityWind, 8192), MEMBER(ImmunityPhysics, 16384),
        MEMBER(ImmunityEnergyAttack, 32768), MEMBER(ImmunityBlood, 65536), MEMBER(ImmunityCompletIce, 131072),
        MEMBER(ImmunityCompletFire, 262144), MEMBER(ImmunityCompletWind, 524288),
        MEMBER(ImmunityCompletElectricity, 1048576), MEMBER(ImmunityControl, 2097152),
        MEMBER(ImmunitySpeed, 4194304), MEMBER(ImmunityBurning, 8388608)),
    ENUMERATION(BattleInjuryType, std::int32_t,
        MEMBER(None, 0), MEMBER(Normal, 1), MEMBER(FirstHpLow, 2), MEMBER(RadnomPos, 3),
        MEMBER(DenfenseHurt, 4), MEMBER(LoseHpPercent, 5)),
    ENUMERATION(BattleIntervalType, std::int32_t,
        MEMBER(None, 0), MEMBER(FixationCure, 1), MEMBER(FixationHurt, 2), MEMBER(MaxHpPrecentCureByHolder, 3),
        MEMBER(MaxHpPrecentHurtByHolder, 4), MEMBER(CoefCure, 5), MEMBER(CoefHurt, 6),
        MEMBER(AttackPercentHurtByHolder, 7), MEMBER(HpPrecentDoubleCureByHolder, 8),
        MEMBER(HpPrecentCureByHolder, 9), MEMBER(HpPrecentHurtByHolder, 10), MEMBER(HpPrecentCureBySource, 11),
        MEMBER(MaxHpPrecentCureBySource, 12), MEMBER(RandomAddEffect, 13), MEMBER(GrantSkillChoice, 21),
        MEMBER(CurrentHpPercentHurtOnTrigger, 22)),
    ENUMERATION(BattleItemType, std::int16_t,
        MEMBER(None, 0), MEMBER(Box, 1), MEMBER(Obstacles, 2), MEMBER(Chariot, 3), MEMBER(Exp, 4),
        MEMBER(Health, 5), MEMBER(Bomb, 6), MEMBER(Magnet, 7), MEMBER(Gold, 8), MEMBER(Buff, 9),
        MEMBER(PropBox, 10)),
    ENUMERATION(BattleMonsterAttackEventType, std::int32_t,
        MEMBER(None, 0), MEMBER(NormalAttack, 1), MEMBER(NearAttack, 2), MEMBER(FarAttack, 3),
        MEMBER(AttackTriggetEffect, 4), MEMBER(AttackRandomPos, 5), MEMBER(AttackReverseInjury, 6)),
    ENUMERATION(BattleObjectCollisionType, std::int32_t,
        MEMBER(None, 0), MEMBER(Circle, 1), MEMBER(Box, 2), MEMBER(Rectangle, 3)),
    ENUMERATION(BattleResetSkillDataEnum, std::int32_t,
        MEMBER(AttackEnemy, 1), MEMBER(GemEffectEnd, 2), MEMBER(SkillCDEnd, 3)),
    ENUMERATION(BattleResType, std::int32_t,
        MEMBER(None, 0), MEMBER(Player, 1), MEMBER(Role, 2), MEMBER(Monster, 3), MEMBER(Skill, 4),
        MEMBER(DefenseSkill, 5)),
    ENUMERATION(BattleSceneEventMountType, std::int32_t,
        MEMBER(Holder, 1), MEMBER(AllRoles, 2), MEMBER(AllEnemy, 3), MEMBER(Player, 4), MEMBER(Source, 5),
        MEMBER(Death, 6), MEMBER(HitTarget, 7), MEMBER(RangeMonster, 8), MEMBER(Defense, 9),
        MEMBER(MonsterPos, 10), MEMBER(StatusHolder, 11), MEMBER(WeightedPlayerEffect, 12)),
    ENUMERATION(BattleSceneEventType, std::int32_t,
        MEMBER(None, 0), MEMBER(MonsterEvent, 1), MEMBER(BoostPorpEvent, 2), MEMBER(BuffEvent, 3),
        MEMBER(ItemEvent, 4), MEMBER(EnterDefend, 5), MEMBER(PlayEffect, 6), MEMBER(CreateSpecialMonster, 7),
        MEMBER(EnterBoss, 8), MEMBER(CreateSceneObject, 9), MEMBER(CreateLoop, 10), MEMBER(LimitHero, 11),
        MEMBER(ShowStoryTalk, 12), MEMBER(AddExp, 13)),
    ENUMERATION(BattleShieldType, std::int32_t,
        MEMBER(None, 0), MEMBER(HpPerShield, 1), MEMBER(NumFullImmunityShield, 2),
        MEMBER(NumImmunityShield, 3)),
    ENUMERATION(BattleSkillAttrType, std::int32_t,
        MEMBER(None, 0), MEMBER(ELECTRICITY, 1), MEMBER(FIRE, 2), MEMBER(ICE, 3), MEMBER(WIND, 4)),
    ENUMERATION(BattleSkillDamageType, std::int32_t,
        MEMBER(None, 0), MEMBER(TRAJECTORY, 1), MEMBER(BOOM, 2), MEMBER(LASER, 3), MEMBER(GROUND, 4)),
    ENUMERATION(BattleSkillIgnoreType, std::int32_t,
        MEMBER(None, 0), MEMBER(IgnoreFireType, 3)),
    ENUMERATION(BattleSkillKillType, std::int32_t,
        MEMBER(OnTrigger, 1), MEMBER(ChangeSkillDur, 2), MEMBER(ForbidPassiveEffect, 3)),
    ENUMERATION(BattleSkillPropertyType, std::int32_t,
        MEMBER(DAMAGE_C0EFFICIENT, 1), MEMBER(CD, 2), MEMBER(CD_ADD, 3), MEMBER(DURATION, 4),
        MEMBER(RANGE_EFFECT_VOLUME, 5), MEMBER(ATTR_DAMAGE, 6), MEMBER(RANGE_MOVE_SPEED, 7),
        MEMBER(EFFECT_COUNT, 8), MEMBER(EFFECT_INTERVAL, 9), MEMBER(BULLET_VOLUME, 10),
        MEMBER(BULLET_SPEEED, 11), MEMBER(BULLET_BALLISITIC_COUNT, 12), MEMBER(BULLET_PENETRATION_COUNT, 13),
        MEMBER(BULLET_HURT_ADD, 14), MEMBER(BULLET_SECONDARY_HURT_ADD, 15), MEMBER(RANGE_HURT_ADD, 16),
        MEMBER(RANGE_SECONDARY_HURT_ADD, 17), MEMBER(RANGE_EFFECT_RANGE, 18), MEMBER(RANGE_REPEL, 19),
        MEMBER(RANGE_REPEL_ADD, 20), MEMBER(RANGE_SECONDARY_REPEL, 21), MEMBER(RANGE_SECONDARY_REPEL_ADD, 22),
        MEMBER(BULLET_BOUNCE_COUNT, 23), MEMBER(BULLET_REPEL, 24), MEMBER(BULLET_REPEL_ADD, 25),
        MEMBER(BULLET_SECONDARY_REPEL, 26), MEMBER(BULLLET_SECONDARY_REPEL_ADD, 27),
        MEMBER(BULLLET_SPEED_ADD, 28), MEMBER(BULLLET_SECONDARY_SPEED_ADD, 29),
        MEMBER(BULLLET_SECONDARY_PENETRATION_COUNT, 30), MEMBER(RANGE_MOVE_SPEED_ADD, 31),
        MEMBER(RANGE_NUM, 32), MEMBER(RANGE_SECONDARY_NUM, 33), MEMBER(RANGE_DURATION, 34),
        MEMBER(RANGE_SECONDARY_DURATION, 35), MEMBER(RANGE_DURATION_ADD, 36),
        MEMBER(RANGE_DURATION_SECONDARY_ADD, 37), MEMBER(MIAN_TARGET_HURT_ADD, 38),
        MEMBER(RANGE_CENTER_RADIUS, 39), MEMBER(RANGE_CENTER_SKILL_COEFF, 40),
        MEMBER(RANGE_CENTER_DAMAGE_ADD, 41), MEMBER(RANGE_ATTRACT_VALUE, 42),
        MEMBER(RANGE_ATTRACT_VALUE_ADD, 43), MEMBER(BULLET_CATAPULT_COUNT, 44),
        MEMBER(EFFECT_DURATION_ADD, 45), MEMBER(DURATION_ADD, 46), MEMBER(BULLET_IGNORE_IMMUNE, 47),
        MEMBER(BULLET_SECONDARY_IGNORE_IMMUNE, 48), MEMBER(RANGE_IGNORE_IMMUNE, 49),
        MEMBER(RANGE_SECONDARY__IGNORE_IMMUNE, 50), MEMBER(BULLET_RETRACE_COUNT, 51),
        MEMBER(RANGE_MAIN_TARGET_REPEL, 52), MEMBER(RANGE_MAIN_TARGET_ADD_REPEL, 53),
        MEMBER(RANGE_SECONDARY_ATTRACT_VALUE, 54), MEMBER(RANGE_SECONDARY_ATTRACT_VALUE_ADD, 55),
        MEMBER(SKILL_RANGE_ADD_VALUE, 56), MEMBER(EFFECT_TRIGGER_PROBABILITY, 57),
        MEMBER(SKILL_CRIT_PROBABILITY, 58), MEMBER(SKILL_RANGE_ADD_PERCENT, 59), MEMBER(SKILL_CRIT, 60),
        MEMBER(RNGE_UPDATE_EFFECT_TIME, 61), MEMBER(SKILL_IDLE_FRAME, 62),
        MEMBER(RANGE_SECONDARY_EFFECT_VOLUME, 63), MEMBER(NORMAL_RANGE_EFFECT_DUR, 64),
        MEMBER(RANGE_INTERVAL_FRAME, 65), MEMBER(RANGE_SECONDARY_INTERVAL_FRAME, 66),
        MEMBER(RANGE_INTERVAL_FRAME_ADD, 67), MEMBER(RANGE_SECONDARY_INTERVAL_FRAME_ADD, 68),
        MEMBER(GEM_GLOBAL_DAMAGE, 69), MEMBER(GEN_MAIN_BULLET_DAMAGE, 70), MEMBER(GEM_RANGE_DAMAGE, 71),
        MEMBER(SKILL_LEVEL_DAMAGE, 72), MEMBER(TRACTION_SPEED, 73), MEMBER(TRACTION_SPEED_ADD, 74),
        MEMBER(REPEL_SPEED, 75), MEMBER(REPEL_SPEED_ADD, 76), MEMBER(DURATION_DAMAGE_ADD, 77),
        MEMBER(RANGE_SECONDARY_MOVE_SPEED_ADD, 78), MEMBER(RANGE_BOUNCE_COUNT, 79),
        MEMBER(RANGE_SECONDARY_BOUNCE_COUNT, 80), MEMBER(BULLET_SECONDARY_BOUNCE_COUNT, 81),
        MEMBER(BULLET_THREE_EFFECT_ADD, 82), MEMBER(MAIN_BULLET_MOVE_CRATE, 83),
        MEMBER(STRAIGHT_LINE_BOUNCE_COUNT, 84), MEMBER(RANGE_THREE_INTERVAL_FRAME, 85), MEMBER(COUNT, 86)),
    ENUMERATION(BattleSkillState, std::uint8_t,
        MEMBER(None, 0), MEMBER(Sleep, 1), MEMBER(Running, 2), MEMBER(End, 3)),
    ENUMERATION(BattleSkillStateType, std::int32_t,
        MEMBER(None, 0), MEMBER(GUN, 1), MEMBER(ELECTRICITY, 2), MEMBER(FIRE, 3), MEMBER(ICE, 4),
        MEMBER(WIND, 5), MEMBER(PHYSICS, 6), MEMBER(ENERGY_ATTACK, 7)),
    ENUMERATION(BattleSkillType, std::int32_t,
        MEMBER(None, 0), MEMBER(Bullet, 1), MEMBER(Range, 2), MEMBER(Summon, 3), MEMBER(Move, 4)),
    ENUMERATION(BattleStateType, std::int32_t,
        MEMBER(Born, 0), MEMBER(Idle, 1), MEMBER(Move, 2), MEMBER(Repel, 3), MEMBER(Attack, 4),
        MEMBER(MoveAttack, 5), MEMBER(Die, 6), MEMBER(Reload, 7), MEMBER(AttackIng, 8), MEMBER(ReadyAttack, 9),
        MEMBER(ManualMovement, 10)),
    ENUMERATION(BattleTerrainType, std::int32_t,
        MEMBER(None, 0), MEMBER(Rebound, 1)),
    ENUMERATION(BattleTimeEventTriggerType, std::int32_t,
        MEMBER(None, 0), MEMBER(ChangeData, 1), MEMBER(RandomMovePos, 2), MEMBER(HurtHpMax, 3),
        MEMBER(CaskSubSkill, 4)),
    ENUMERATION(CalculatedDamageConditionType, std::int32_t,
        MEMBER(None, 0), MEMBER(AttackDeBuff, 1), MEMBER(AttackBossOrElite, 2),
        MEMBER(TargetHpAboveDamageAdd, 1001), MEMBER(DebuffStateCountDamageAdd, 1002),
        MEMBER(DefenseLostHpStepDamageAdd, 1003), MEMBER(ExecuteLowHpNoBossElite, 1004),
        MEMBER(DroneDamageByKillCount, 1005)),
    ENUMERATION(ConditionParamType, std::int32_t,
        MEMBER(None, 0), MEMBER(Hp, 1), MEMBER(Time, 2), MEMBER(Range, 3)),
    ENUMERATION(CreateEffectDir, std::int32_t,
        MEMBER(None, 1), MEMBER(DirLockEnemy, 2), MEMBER(DirFix, 3), MEMBER(DirFixPos, 4), MEMBER(DirAngle, 5),
        MEMBER(DirTarget, 6)),
    ENUMERATION(DeathSubType, std::int32_t,
        MEMBER(None, 0), MEMBER(DefenseLow, 1)),
    ENUMERATION(EffectCreatePos, std::int32_t,
        MEMBER(None, 0), MEMBER(PlayerFront, 1), MEMBER(PlayerFrontRandom, 2), MEMBER(FollowHost, 3),
        MEMBER(LineHostPos, 4), MEMBER(RandomNearPos, 5), MEMBER(ParamEndPos, 6), MEMBER(HostPosIncrease, 7),
        MEMBER(ParamStartPos, 8), MEMBER(BulletPos, 9), MEMBER(BulletEnemyPos, 10),
        MEMBER(HostRandomDirPos, 11), MEMBER(FollowHostCircleIncrease, 12), MEMBER(RotationCustom, 13),
        MEMBER(HostPosAngleIncrease, 14), MEMBER(HostCircleRandom, 15), MEMBER(BulletRandomPos, 16),
        MEMBER(PropHeighestRandom, 17), MEMBER(ParamTargetUUID, 18), MEMBER(SourcePos, 19),
        MEMBER(LockEnemyPos, 20), MEMBER(NearEnemyPos, 21), MEMBER(BulletSplitPos, 22),
        MEMBER(SequentialAppearance, 23), MEMBER(SecondaryEffectMainPos, 24), MEMBER(HostPosTargetDir, 25),
        MEMBER(HostPosRandomTargetDir, 26), MEMBER(ParentEffectLimitRandomPos, 27),
        MEMBER(ParentEffectHolderPos, 28), MEMBER(ParentEffectRandoDirPos, 29), MEMBER(BulletHightPos, 30),
        MEMBER(SearchRandomPos, 31), MEMBER(RandomAppearance, 32), MEMBER(LineEndPos, 33),
        MEMBER(WorldPos, 34), MEMBER(RandomRangePos, 35), MEMBER(LimtRangeRandomEnemyPos, 36),
        MEMBER(effectPos, 37), MEMBER(LimtRangeRandomEnemyPosY, 38), MEMBER(SkillEnemyPosY, 39),
        MEMBER(effectPosSearchEnemyDir, 40), MEMBER(LimtRangeCrittersRandomEnemyPos, 41),
        MEMBER(LimitRanmdomPos, 42), MEMBER(bulletTargetPos, 43), MEMBER(SkillRangeRandomEnemyPos, 44),
        MEMBER(PlayerBulletShoot, 45), MEMBER(NormalEffectPos, 46), MEMBER(BulletFixDisPos, 47),
        MEMBER(HostPosTargetDirEffect, 48), MEMBER(PlayerBulletEffectPos, 49), MEMBER(PlayerBulletPos, 50),
        MEMBER(WorldPosEnemyDir, 51), MEMBER(GunPosEnemyDir, 52), MEMBER(BulletFixDisPosOtherPos, 53),
        MEMBER(EffectHostPosDirPos, 54), MEMBER(SkillEnemyPos, 55), MEMBER(WorldPosAngleIncrease, 56),
        MEMBER(WorldLimitRandomRange, 57), MEMBER(BulletPosSearchRandomPos, 58),
        MEMBER(CircleRandmoEnemyPos, 59), MEMBER(BulletPosSearchRandomPosDir, 60), MEMBER(TargetPos, 61),
        MEMBER(BulletPosSearchEnmeyPos, 62), MEMBER(StraightLineBoundSubEffectPos, 63),
        MEMBER(SupplyReward, 64)),
    ENUMERATION(EffectFollowSearchType, std::int32_t,
        MEMBER(None, 0), MEMBER(RangeOhterEnemy, 1), MEMBER(NearLockEnemy, 2), MEMBER(ClearEffect, 3),
        MEMBER(AABBRangeEnemy, 4), MEMBER(UseSkillEnemy, 5), MEMBER(NearLockEnemyPos, 6)),
    ENUMERATION(EffectMoveDirType, std::int32_t,
        MEMBER(None, 0), MEMBER(MoverHostDir, 1), MEMBER(MoveDir, 2), MEMBER(RandomDir, 3),
        MEMBER(SearchNearestEnemy, 4), MEMBER(RandomFrontDir, 5), MEMBER(EffectFont, 6),
        MEMBER(TraceRandomEnmy, 7), MEMBER(SearchNearestChangeEnemy, 8), MEMBER(DelayBulletFrontMove, 9),
        MEMBER(BouncingBallRandomDir, 10), MEMBER(RotateHostDir, 11), MEMBER(PendulumDir, 12),
        MEMBER(MainLinerTargetDir, 13), MEMBER(SecondLineDir, 14), MEMBER(TornadoDir, 15),
        MEMBER(TransitionChaseDir, 16), MEMBER(VerDown, 17), MEMBER(MoveConfigTargetPos, 18),
        MEMBER(TransitionChaseChainDir, 19), MEMBER(RotationTarget, 20), MEMBER(RangeChange, 21),
        MEMBER(MoveTargetPos, 22), MEMBER(FollowBulletPosAndRotation, 23), MEMBER(LookAtTargetAndReSearch, 24),
        MEMBER(MovePlayerDirPos, 25), MEMBER(TraceRandomEffectEnmy, 26), MEMBER(FollowParentEffectPath, 27)),
    ENUMERATION(EffectMoveType, std::int32_t,
        MEMBER(None, 0), MEMBER(Line, 1), MEMBER(BouncingBall, 2), MEMBER(Rotaion, 3), MEMBER(AnimTrack, 4),
        MEMBER(BouncingBallRange, 5), MEMBER(SpiralSpin, 6), MEMBER(BezierMove, 7)),
    ENUMERATION(EFloaterType, std::int32_t,
        MEMBER(Miss, 0), MEMBER(Damage, 1), MEMBER(Crit, 2), MEMBER(Cure, 3), MEMBER(Blocked, 4),
        MEMBER(GroundImmunity, 5), MEMBER(Immunity, 6)),
    ENUMERATION(ERoleStatus, std::uint32_t,
        MEMBER(NORMAL, 0), MEMBER(DEATH, 1), MEMBER(STUN, 2), MEMBER(FREEZE, 4), MEMBER(SERIOUSINJURY, 8),
        MEMBER(SILENCE, 16), MEMBER(PALSY, 32), MEMBER(CHIMATLON, 64), MEMBER(BLEED, 128),
        MEMBER(INVINCIBLE, 256), MEMBER(CHAORS, 512), MEMBER(TOXICOSIS, 1024), MEMBER(RAGE, 2048),
        MEMBER(SUPERRAGE, 4096), MEMBER(CONFINEMENT, 8192), MEMBER(CLOAKING, 16384), MEMBER(SAVEBODY, 32768),
        MEMBER(FULLHPCRIT, 65536), MEMBER(DODGETRAJECTORY, 131072), MEMBER(SPEDDREDUCE, 262144),
        MEMBER(BURNING, 524288)),
    ENUMERATION(FrameModelType, std::int32_t,
        MEMBER(None, 0), MEMBER(FrameAnim, 1), MEMBER(Boss, 2)),
    ENUMERATION(GemTriggetPropertyType, std::int32_t,
        MEMBER(CastSkill, 1), MEMBER(ChangeSkillData, 2), MEMBER(AddWaveEffect, 3), MEMBER(AddWaveHp, 4),
        MEMBER(RecoverWaveHp, 5), MEMBER(AddPlayerEffect, 6), MEMBER(WaveDamageRec, 7),
        MEMBER(ChangeTriggerSkillData, 8), MEMBER(RecoverWaveHpVal, 9), MEMBER(ChangeEffectIdData, 10),
        MEMBER(TransmitBronPos, 11), MEMBER(ChanceSeckill, 12), MEMBER(ReCastkill, 13),
        MEMBER(ReAddEffect, 14), MEMBER(InitSelectSKill, 15), MEMBER(PlayerSubSkill, 16),
        MEMBER(PlayerSubPosSkill, 17), MEMBER(ChaneDamage, 18), MEMBER(ReduceSkillCD, 19),
        MEMBER(AddAttackDamage, 20)),
    ENUMERATION(GeneralPassiveExecuteType, std::int32_t,
        MEMBER(None, 0), MEMBER(HealPlayerByMaxHpPercent, 1), MEMBER(AddDamage, 2), MEMBER(AddEffect, 3),
        MEMBER(HitCirtical, 4), MEMBER(Seckill, 5), MEMBER(AddNumDamage, 6), MEMBER(ChangeData, 7),
        MEMBER(AddDroneDamage, 8), MEMBER(ReduceRoleSkillCD, 9), MEMBER(AddNumDamageAndHpDamage, 10)),
    ENUMERATION(HitTargetConditionEnum, std::int32_t,
        MEMBER(NormalHit, 1), MEMBER(CumulativeHit, 2), MEMBER(RemoteHitTarget, 3),
        MEMBER(AttackHightHpMonster, 4), MEMBER(MainBulletHitTarget, 5), MEMBER(DamageAddHpPer, 6),
        MEMBER(CloseHitTarget, 7), MEMBER(HitTargtEffectSubType, 8), MEMBER(HitFullHpTargetCrit, 9),
        MEMBER(HitBoss, 10), MEMBER(HitDebuffMonster, 11), MEMBER(HitMonsterChanceIgnoreDef, 12),
        MEMBER(HitMonterRandomChange, 13), MEMBER(HitAceMonster, 14), MEMBER(ReCaskSkill, 15),
        MEMBER(CritAddDamage, 16), MEMBER(DefenseHpLow, 17), MEMBER(IngoreDef, 18), MEMBER(PreWallCount, 19),
        MEMBER(HitAceMonsterReduceMaxHp, 20), MEMBER(RandomSkillGlobalAtkCoeff, 21), MEMBER(HitNum, 22)),
    ENUMERATION(HitTargetTriggerEnum, std::int32_t,
        MEMBER(EffectDataChange, 1), MEMBER(BulletDeflection, 2), MEMBER(BulletBlcok, 3),
        MEMBER(EvadeBullet, 4), MEMBER(AddElectricityeffect, 5), MEMBER(HitSameTarget, 6),
        MEMBER(HitSskillTargtTime, 7), MEMBER(AddEffect, 8), MEMBER(HitSameTargetAddDamage, 9),
        MEMBER(CatapultEndAddDamage, 10), MEMBER(HitAceMonster, 11), MEMBER(TotalDiffHitDamageAddEffect, 12),
        MEMBER(HitHightHp, 13), MEMBER(HitDebuffMonster, 14), MEMBER(RandomCheck, 15), MEMBER(HitLowHp, 16),
        MEMBER(HpReducePer, 17), MEMBER(FightTimeAddDamage, 18), MEMBER(TalentCastCountAddDamage, 19),
        MEMBER(SkillLevelAddDamage, 20), MEMBER(LevelAddDamage, 21), MEMBER(KillCount, 22),
        MEMBER(DefenseHpPer, 23), MEMBER(TotalDamage, 24), MEMBER(ChangeAttractAddValue, 25),
        MEMBER(HitAddOrDelete, 26), MEMBER(HitMeetConditChangePenetrate, 27),
        MEMBER(ExplosionHolderStates, 29)),
    ENUMERATION(InjuredConditionEnum, std::int32_t,
        MEMBER(HolderInjuredCounterattack, 1), MEMBER(HolderHpLow, 2), MEMBER(HolderHpLostPer, 3),
        MEMBER(HolderHpHight, 4)),
    ENUMERATION(PathFindingType, std::uint32_t,
        MEMBER(None, 0), MEMBER(TrackPlayer, 1), MEMBER(MoveBack, 2), MEMBER(MovePlayerDir, 3),
        MEMBER(MoveFront, 4), MEMBER(FromationDir, 5), MEMBER(NotMove, 6), MEMBER(MoveDir, 7),
        MEMBER(TrackTarget, 8), MEMBER(SpinTarget, 9), MEMBER(MoveReverseDir, 10),
        MEMBER(MoveLeftAndRight, 11)),
    ENUMERATION(RetraceEnum, std::int32_t,
        MEMBER(EffecttSpeedChaneg, 1), MEMBER(DamageChange, 2)),
    ENUMERATION(SearchType, std::int32_t,
        MEMBER(DefenseFirstEnemy, 1), MEMBER(DefenseSeqEnemy, 2), MEMBER(DefenseRandomEnemy, 3),
        MEMBER(RangReDuplicate, 4), MEMBER(ParentRandomEnemy, 5), MEMBER(EffectRandomEnemy, 6),
        MEMBER(EffectSeqEnemy, 7), MEMBER(PlayerPos, 8), MEMBER(ParentTargetPosRandomPos, 9),
        MEMBER(UseSkillEnemy, 10), MEMBER(DroneAtkingByOrientation, 11), MEMBER(FollowMoveEnemy, 13)),
    ENUMERATION(SkillKillConditionEnum, std::int32_t,
        MEMBER(AddEffect, 1), MEMBER(WallHpReturn, 2)),
    ENUMERATION(SkillUpBreakClearEffect, std::int32_t,
        MEMBER(None, 0), MEMBER(Up, 1), MEMBER(Break, 2), MEMBER(Module, 3), MEMBER(Interrupt, 4)),
    ENUMERATION(TriggerType, std::int32_t,
        MEMBER(None, 0), MEMBER(Normal, 1), MEMBER(StayRange, 2), MEMBER(ExitRange, 3),
        MEMBER(StayInterceptRange, 4)),
    };
    return table;
}

#undef ENUMERATION
#undef MEMBER

// Checks the compiled side of the table. It uses expectations and not assertions, so one run
// reports each wrong type and number instead of stopping at the first.
TEST(BattleEnums, EveryMemberKeepsItsTypeAndNumber) {
    // Guards the table itself: a row lost in an edit shows up here even before the header is
    // scanned. The total has to be changed together with the rows.
    EXPECT_EQ(Vocabulary().size(), 61u);
    for (const auto& e : Vocabulary()) {
        EXPECT_TRUE(e.typeMatches) << e.name << " is not " << e.type;
        // If the header gave INJURY_SHIELD the number 2, value would be 2 against an expected 6,
        // and the message would read BattleBuffEffectType::INJURY_SHIELD. The compiler wouldn't
        // object to that by itself, since code that uses a renumbered enumerator by name still
        // builds.
        for (const auto& m : e.members) EXPECT_EQ(m.value, m.expected) << e.name << "::" << m.name;
    }
}

// The enumerations as the header declares them: name, underlying type, members in order.
std::vector<Enumeration> DeclaredInHeader() {
    // The path is joined from two adjacent string literals, so the build must define
    // TARMAC_SOURCE_DIR as a quoted string. The header is read while the test runs, which means
    // the source tree has to be present at that time too. A file that can't be opened raises no
    // error here: the text stays empty, and so does the returned list.
    std::ifstream file(TARMAC_SOURCE_DIR "/fixmath/BattleEnums.h");
    std::stringstream text;
    text << file.rdbuf();
    // Kept in a named string because the regex iterators hold positions inside it. Iterating over
    // the temporary that text.str() returns would leave them pointing at freed memory.
    const std::string header = text.str();
    // Captures the name, the underlying type and the body. It matches the form enum class, name,
    // colon, type, braces; an enumeration without a written type isn't picked up, and a table row
    // for it then makes the final totals differ. The body ends at the first closing brace, so a
    // brace in a comment there would cut the member list short. This is plain text matching that
    // knows nothing of comments or preprocessor conditions.
    const std::regex enumeration(R"(enum\s+class\s+(\w+)\s*:\s*([\w:]+)\s*\{([^}]*)\})");
    // Takes a name, an equals sign and a decimal number, with an optional minus sign for values
    // such as -1. A member without a written number is passed over, and an expression is read up
    // to its first run of digits: 1 << 2 would be taken as 1 and then fail against a 4 in the
    // table. A remark such as Foo = 3 inside a body would count as a member as well. The header
    // therefore has to keep plain decimal numbers.
    const std::regex member(R"((\w+)\s*=\s*(-?\d+))");
    std::vector<Enumeration> declared;
    // A default-constructed regex iterator is the end marker for every search, so the one named
    // end here also stops the inner loop over a different string.
    for (std::sregex_iterator e(header.begin(), header.end(), enumeration), end; e != end; ++e) {
        // The flag is simply true because there is no compiled type to hold against the text. The
        // captured type is compared later, as a string.
        Enumeration found{(*e)[1], (*e)[2], true, {}};
        // Copied into a string of its own, since the inner iterator needs text that outlives it.
        // Searching one body at a time, and not the whole header, keeps members with the
        // enumeration they belong to.
        const std::string body = (*e)[3];
        // Matches arrive in text order, which preserves the header's declaration order. For a body
        // of None = 0, And = 1, Or = 2 the loop runs three times and stores those three pairs.
        // Where nothing matches, the enumeration is still recorded with an empty list, which then
        // differs from its row in the table.
        for (std::sregex_iterator m(body.begin(), body.end(), member); m != end; ++m)
            found.members.push_back({(*m)[1], std::stoll((*m)[2]), std::stoll((*m)[2])});
        // Stored even when the name is unknown to the table; judging that is left to the caller.
        declared.push_back(found);
    }
    return declared;
}

// Compares text with text: what the header says against the names, types and numbers typed into
// the table. The compiled values play no part here, so together with the first test this ties
// three things to each other: header text, compiled numbers and table.
TEST(BattleEnums, TheHeaderDeclaresExactlyTheTable) {
    const std::vector<Enumeration> declared = DeclaredInHeader();
    // An assertion, because going on makes no sense with nothing read. The loop below would run
    // zero times, and the one trace left would be a total of 0 against 61, which hides the real
    // cause.
    ASSERT_FALSE(declared.empty()) << "fixmath/BattleEnums.h not read";
    // Tells whether a declared enumeration has a row at all. The inner loop skips the rows with
    // other names, so for an unknown enumeration it would compare nothing and make no complaint of
    // its own.
    std::set<std::string> tableNames;
    for (const auto& e : Vocabulary()) tableNames.insert(e.name);
    for (const auto& d : declared) {
        EXPECT_TRUE(tableNames.count(d.name)) << d.name << " is declared but not in the table";
        for (const auto& e : Vocabulary()) {
            // Names are unique in the table, so at most one row gets past this line. With 61 on
            // each side that is 3721 short comparisons, too few to call for an index.
            if (e.name != d.name) continue;
            EXPECT_EQ(d.type, e.type) << d.name;
            // Each member becomes one string, such as INJURY_SHIELD 6, and the two lists are
            // compared whole and in order. That one comparison covers a missing or added member, a
            // changed name, a changed number and a swapped pair. None 0, And 1 differs from And 1,
            // None 0 although both hold the same members. When it fails, both lists are printed
            // side by side in the test's output.
            std::vector<std::string> want, have;
            for (const auto& m : e.members) want.push_back(m.name + " " + std::to_string(m.expected));
            // A parsed record carries the header's number in expected too, so the same field can
            // be read on both sides.
            for (const auto& m : d.members) have.push_back(m.name + " " + std::to_string(m.expected));
            EXPECT_EQ(have, want) << d.name;
        }
    }
    // The loop walks the header's enumerations, so a table row that the scan didn't find is not
    // reached there. Each declared name has to be in the table, so equal totals then mean that
    // both sides hold the same set. One enumeration gained and another lost would leave the total
    // at 61, but the gained one fails the name check above.
    EXPECT_EQ(declared.size(), Vocabulary().size());
}

// Flags can be combined and taken apart again when each nonzero member owns one bit that no other
// member uses. The underlying type doesn't tell which enumerations are meant that way:
// PathFindingType is also based on std::uint32_t but counts from 0 to 11, where 3 would overlap 1
// and 2. A further flag enumeration has to be added to this list by name.
TEST(BattleEnums, BitSetMembersAreDistinctBits) {
    for (const char* name : {"BattleImmunityBuffType", "ERoleStatus"}) {
        // Starts afresh for each name. Both enumerations use the same low bits, so a mask carried
        // over would report ERoleStatus::DEATH, which is 1, as a clash with ImmunityParalysis,
        // which is 1 as well.
        std::uint64_t seen = 0;
        for (const auto& e : Vocabulary()) {
            // A std::string compared with a character pointer compares the characters, not
            // addresses.
            if (e.name != name) continue;
            for (const auto& m : e.members) {
                // Zero is the empty set, called None in one enumeration and NORMAL in the other.
                // It has no bit set, so the single-bit check below would reject it.
                if (m.value == 0) continue;
                // std::has_single_bit takes unsigned types, while value is signed. The numbers in
                // these two rows aren't negative, so the conversion leaves them unchanged.
                const auto bit = static_cast<std::uint64_t>(m.value);
                // Rejects a member made of several bits. A 3, for example, is 1 and 2 together, so
                // setting it would also set two other flags.
                EXPECT_TRUE(std::has_single_bit(bit)) << name << "::" << m.name;
                // Catches two members on the same bit. After 1, 2 and 4 the mask is 7; a further
                // member with 4 gives 7 & 4 = 4 and fails, while 8 gives 0 and passes. The check
                // has to come before the bit is added, or each member would collide with itself.
                EXPECT_EQ(seen & bit, 0u) << name << "::" << m.name;
                seen |= bit;
            }
        }
        // The names in the list above are plain text, so the compiler doesn't notice a misspelling
        // or a rename. Such a name matches no row, and the loops would finish without checking a
        // thing; a mask still at zero gives that away. With the present rows the mask ends at
        // 16777215, which is 24 bits, for BattleImmunityBuffType and at 1048575, which is 20 bits,
        // for ERoleStatus.
        EXPECT_NE(seen, 0u) << name;
    }
}

// Scoped enumerations have no bitwise operators built in, so these expressions compile because
// operators are declared for the two flag types. The test uses |, |=, &, &= and ~ on ERoleStatus,
// and | and ^ on BattleImmunityBuffType. Results keep the enumeration's type, hence the casts
// where a plain number is expected.
TEST(BattleEnums, BitSetsCombine) {
    // STUN is 2 and FREEZE is 4, so the union is 6, a value that no single member has.
    EXPECT_EQ(static_cast<std::uint32_t>(ERoleStatus::STUN | ERoleStatus::FREEZE), 6u);
    // Starting from NORMAL, which is 0, means that the bits found later come from the two lines
    // below and nowhere else.
    ERoleStatus status = ERoleStatus::NORMAL;
    status |= ERoleStatus::BLEED;
    status |= ERoleStatus::SILENCE;
    // The status is now 128 + 16 = 144, and masking it with BLEED, 128, gives 128 back. This is
    // the way to test for one flag; comparing status itself with BLEED would fail, because SILENCE
    // is set too.
    EXPECT_EQ((status & ERoleStatus::BLEED), ERoleStatus::BLEED);
    // Removes one flag and leaves the rest: ~BLEED has each bit set except 128, so 144 becomes 16,
    // which is SILENCE alone. Using ^= here would give the same result but would switch the flag
    // on if it were absent.
    status &= ~ERoleStatus::BLEED;
    EXPECT_EQ(status, ERoleStatus::SILENCE);
    // The same sum of 6 with the parts the other way round: here freeze is 2 and stun is 4, while
    // ERoleStatus has STUN at 2 and FREEZE at 4. Raw bits of one enumeration therefore can't be
    // carried over to the other by a cast.
    EXPECT_EQ(static_cast<std::uint32_t>(BattleImmunityBuffType::ImmunityFreeze | BattleImmunityBuffType::ImmunityStun),
              6u);
    // A value combined with itself by ^ cancels out: 2048 ^ 2048 is 0, and 0 is None.
    const BattleImmunityBuffType fire = BattleImmunityBuffType::ImmunityFire;
    EXPECT_EQ(fire ^ fire, BattleImmunityBuffType::None);
}

}  // namespace
