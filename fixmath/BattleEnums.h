/*
 * Supplies scoped enumerations over fixed integer types, plus constexpr bitwise operators for the
 * two that are bit sets. There is no state and no order of calls: a number enters through an
 * explicit cast and leaves the same way. Such a cast checks nothing, so a number without a member
 * stays in the variable and passes through a switch that has no default. Zero differs from type to
 * type: it can be None, a real member, or no member at all, which decides what a value-initialised
 * field means. Some member names recur in several enumerations with different numbers, so a code
 * must be cast to the type it was written for.
 */
#pragma once
// The battle vocabulary: the named codes shared by the start-up layer, the configuration tables and
// the hot-update battle code. Every enumeration keeps its underlying type and its member numbers
// exactly, because tables store the codes as plain integers and the configuration manager maps a
// number back to the member with that number. Never renumber, reorder into new numbers or "fix" a spelling:
// the names are the ones the tables and the battle code use.
//
// They share one header (not one each): they are data without behaviour, read together.
// BattleImmunityBuffType and ERoleStatus are bit sets; |, &, ^ and ~ combine their members
// (ERoleStatus::STUN | ERoleStatus::FREEZE is the number 6).

#include <cstdint>

namespace BattleSystem {

enum class BattleBehavoirConditionType : std::int32_t {
    None = 0,
    And = 1,
    Or = 2,
};

// The numbers have gaps: nothing stands for 2 to 5, 17 or 18. Code that loops from the first to
// the last member, or sizes an array by counting members, would go wrong here.
enum class BattleBuffEffectType : std::int32_t {
    None = 0,
    CHANGE_PROPTY = 1,
    INJURY_SHIELD = 6,
    INJUR_EFFECT_SHIELD = 7,
    CHANGE_PROPTY_NUM = 8,
    CHANGE_OTHER_SKILL_DATA = 9,
    FORBID_EFFECT = 10,
    ImmunityBuff = 11,
    Reorn = 12,
    InfiniteHp = 13,
    AtkNumInterval = 14,
    CollisionChangeEffectData = 15,
    Other = 16,
    ReduceMaxHp = 19,
};

// There is no zero member, so a value-initialised variable holds 0 and equals none of these. Code
// that needs "not set" has to test for the number 0 itself.
enum class BattleBuffExtend : std::int32_t {
    ParalysisExtend = 1,
    FreezeExtend = 2,
    StunExtend = 3,
    DebuffExtend = 4,
};

// Zero is a real member here: a field that was never filled in reads as PlayerModel, and cannot be
// told apart from one set to it on purpose.
enum class BattleCollisionHolderType : std::int32_t {
    PlayerModel = 0,
    PlayerEffect = 1,
    PlayerDetectionEffect = 2,
    MonsterModel = 3,
    MansterEffect = 4,
    Terrain = 5,
};

// Runs from 1 to 103 without a gap, and 0 names nothing. A new entry belongs after the last one;
// inserting a member in the middle and shifting the rest would make each stored key behind it
// select a different constant.
enum class BattleConstEnum : std::int32_t {
    CreateMonsterArea = 1,
    CollisionCoeff = 2,
    RepelCoeff = 3,
    ChariotEffectTypes = 4,
    DefenseEffectTypes = 5,
    ModuleNum = 6,
    SkillMaxLevel = 7,
    ModuleMaxLevel = 8,
    LuckBoxWeights = 9,
    LuckBoxAmendSection = 10,
    LuckBoxDraw = 11,
    RepelSpeed = 12,
    CreateMonsterOffset = 13,
    SceneItemScale = 14,
    Xoffset = 15,
    TouchSceneItemRange = 16,
    GrowthPropsBuffId = 17,
    EffectDurHeight = 18,
    FightPos = 19,
    SkillCeneterY = 20,
    WallState = 21,
    ZombieMonsterPool = 22,
    ZombieBossId = 23,
    ZombieBuffPool = 24,
    ZombieLevelMaxCount = 25,
    ZombieBossLevel = 26,
    FortPos = 27,
    TalenCount = 28,
    TalentRecoverSpeed = 29,
    GunDefaultId = 30,
    CrisisLimitTime = 31,
    CoOpChallengeLimitTime = 32,
    FrameHomerPos = 33,
    FramePartnerPos = 34,
    FrameSelectWaitTime = 35,
    BombingDur = 36,
    PlayerSkillId = 37,
    HeavyTankEffectId = 38,
    SteelFloodId = 39,
    CatchDollEffectId = 40,
    CatchDollDownEffectId = 41,
    emjType = 42,
    emjPosOffset = 43,
    quickPosOffset = 44,
    battleRange = 45,
    battleCardCount = 46,
    rebornTime = 47,
    bossHpState = 48,
    allianceWarPoints = 49,
    allianceWarEvent = 50,
    distance = 51,
    bossSearchDis = 52,
    bossBuffId = 53,
    bossBuffTime = 54,
    bossFixBuffTime = 55,
    bossThrust = 56,
    skillTipsTime = 57,
    monsterBulletDistance = 58,
    playerDefualtId = 59,
    guidPreResId = 60,
    bloodRange = 61,
    bloodParam = 62,
    bloodNum = 63,
    deathTime = 64,
    dropBulletTime = 65,
    unlockDurTime = 66,
    playerSkillEffect = 67,
    effectMoveRange = 68,
    bloodRes = 69,
    bloodGroundRes = 70,
    bloodGroundRandom = 71,
    guideIds = 72,
    turnTime = 73,
    floaterMax = 74,
    disDamageRate = 75,
    zombieLimitTime = 76,
    carSpeedChange = 77,
    saveBodyId = 78,
    bossCreatePos = 79,
    wallAlpha = 80,
    repelPosSpeed = 81,
    nameOffsetPos = 82,
    playerSubType = 83,
    levelUpResId = 84,
    boxDelayTime = 85,
    secoundCarChangeSpeed = 86,
    searchY = 87,
    decisiveLimitTime = 88,
    droneTime = 89,
    droneCreatePos = 90,
    droneMoveRange = 91,
    touchRate = 92,
    Alliance_War_LimitTime = 93,
    reCastSkillDelayTime = 94,
    DupLimitTime = 95,
    RescueLimitTime = 96,
    MonsterBossHpercent = 97,
    StraightLineBounndRange = 98,
    EffectKillLimitCount = 99,
    WallDistanceOffset = 100,
    ImmunityResistanceDurationList = 101,
    ImmunityBuffResistanceIds = 102,
    TowerAutoSelectTime = 103,
};

enum class BattleCustomHpType : std::int32_t {
    None = 0,
    Hide = 1,
    TopHp = 2,
    BottomHp = 3,
};

enum class BattleEffectAddJudgeType : std::int32_t {
    None = 0,
    ID = 1,
    Type = 2,
};

enum class BattleEffectAddType : std::int32_t {
    None = 0,
    Superposition = 1,
    Cover = 2,
    NumberSup = 3,
    Replace = 4,
    ShieldAdd = 5,
};

enum class BattleEffectArgsType : std::int32_t {
    None = 0,
    PenetrateChangeVolume = 1,
};

// Numbered 1 to 21 with no zero member. EffectCreatePos below shares several names with different
// numbers: SourcePos is 4 here and 19 there, TargetPos is 15 here and 61 there. A code cast to the
// wrong one of the two still lands on a valid member, so the mix-up raises no error.
enum class BattleEffectCreatePosType : std::int32_t {
    SearchPos = 1,
    SearchFixX = 2,
    SearchFixY = 3,
    SourcePos = 4,
    SourceGunPos = 5,
    ConfigPos = 6,
    LinePos = 7,
    ParentEffectPos = 8,
    ConfigSequencePos = 9,
    ParentEffectChildPos = 10,
    ParentEffectLockEnemyPos = 11,
    EffecttPos = 12,
    TargetMonsterPos = 13,
    RandomRangePos = 14,
    TargetPos = 15,
    ParentEffectComTargetPos = 16,
    CircleRandmoEnemyPos = 17,
    ParentEffectRandomRadiusPos = 18,
    ParentEffectChildPosCanMove = 19,
    ParentEffectHolderPos = 20,
    StraightLineRapidFireReboundCreation = 21,
};

// Sparse: 4, 39, 41 and 45 to 98 have no member. Every value has to be handled by its number, not
// by its position in the list.
enum class BattleEffectIdsType : std::int32_t {
    EFFECT_ID = 1,
    BULLET_HIT_ADD_EFFECT = 2,
    BULLET_HIT_ADD_SEFL_EFFECT = 3,
    RANGE_HIT_ADD_EFFECT = 5,
    RANGE_HIT_ADD_SELF_EFFECT = 6,
    RANGE_SECONDARY_HIT_ADD_EFFECT = 7,
    RANGE_SECONDARY_HIT_ADD_SELF_EFFECT = 8,
    BULLET_SECONDARY_HIT_ADD_EFFECT = 9,
    BULLET_SECONDARY_HIT_ADD_SELF_EFFECT = 10,
    BULLET_FIRST_HIT_ADD_SELF_EFFECT = 11,
    BULLET_SECONDARY_FIRST_HIT_ADD_SELF_EFFECT = 12,
    RANGE_THREE_HIT_ADD_EFFECT = 13,
    RANGE_THREE_HIT_ADD_SELF_EFFECT = 14,
    SECONDARY_EFFECT_MOUNT_MAIN_EFFECT = 15,
    RANGE_EFFECT_TRIGGER_EFFECT = 16,
    RANGE_EFFECT_MAIN_TARGET_EFFECT = 17,
    RANGE_EFFECT_CENTER_EFFECT = 18,
    RANGE_EFFECT_END_SELF_EFFECT = 19,
    BULLET_FIRST_HIT_ADD_EFFECT = 20,
    BULLET_THREE_NEAR_TRIGGER_EFFECT = 21,
    BULLET_FOUR_DUR_TRIGGER_EFFECT = 22,
    RANGE_FIRST__HIT_ADD_EFFECT = 23,
    RANGE_BEGIN_ADD_SELF_EFFECT = 24,
    RANGE_CONTINUE_ADD_SELF_EFFECT = 25,
    BULLET_THIRD_NEAR_TRIGGER_EFFECT = 26,
    RANGE_EFFECT_CENTER_END_EFFECT = 27,
    BULLET_KILL_TARGET_EFFECT_SELF = 28,
    PENETRATE_END_EFFECT_SELF = 29,
    BULLET_NEAR_TRIGGER_EFFECT = 30,
    BULLET_MAX_HIT_ADD_SELF_EFFECT = 31,
    RANGE_MAIN_TARGET_ADD_SELF_EFFECT = 32,
    RANGE_UPDATE_ADD_SELF_EFFECT = 33,
    RANGE_FIRST_ATTACK_EFFECT = 34,
    BULLET_INTERVAL_ADD_SELF_EFFECT = 35,
    RANGE_EFFECT_MAX_END_SELF_EFFECT = 36,
    BULLET_END_ADD_SELF_EFFECT = 37,
    BULLET_SECONDARY_ADD_SELF_EFFECT = 38,
    BULLET_THREE_ADD_SELF_EFFECT = 40,
    STRAIGHT_LINE_BOUNCE_EFFECT_ID = 42,
    SUB_EFFECT_CREATE_MINUS_ONE_MAIN_EFFECT = 43,
    SUB_EFFECT_CREATE_ZERO_MAIN_EFFECT = 44,
    SKILL_UNLOCK = 99,
    // One past the largest code, not the number of codes: 42 members precede it, yet it is 100. An
    // array of COUNT elements has the indices 0 to 99, so SKILL_UNLOCK (99) still fits in the last
    // slot. A code of 100 or more would need this raised as well.
    COUNT = 100,
};

enum class BattleEffectLevelType : std::int32_t {
    // The only negative number in this header, and despite the name the smallest value of its
    // type. A loop such as "level < Max" starting at MAIN never runs, since 0 < -1 is false.
    // Converted to an unsigned 32-bit index it becomes 4294967295, so it must be ruled out before
    // a level is used as an index.
    Max = -1,
    MAIN = 0,
    SECONDARY = 1,
    THREE = 2,
    FOUR = 3,
    FIVE = 4,
};

// Numbered 1 to 17 with no zero member. Some names return in EffectMoveDirType with other numbers:
// RangeChange is 7 here and 21 there, FollowParentEffectPath is 16 here and 27 there.
enum class BattleEffectMoveType : std::int32_t {
    EnemyDir = 1,
    EffectDir = 2,
    HarmonicMotion = 3,
    MainLine = 4,
    SubLine = 5,
    RationTarget = 6,
    RangeChange = 7,
    RationLockEnemy = 8,
    HomingTarget = 9,
    SecondEffectMoveWithMainEffect = 10,
    PlanarBezierCurve = 11,
    EffectDirChangePrefab = 12,
    SpiralAddSpeed = 13,
    FollowMainEffectPos = 14,
    FollowParentMainLine = 15,
    FollowParentEffectPath = 16,
    FollowMoveSearch = 17,
};

// Stored in 16 bits, unlike most types here, so the width matters wherever the value is copied as
// raw bytes. A wider number is cut on the cast: 65537 would arrive as 1 and read as Bullet.
// Range-check a wide integer before casting it.
enum class BattleEffectType : std::int16_t {
    None = 0,
    Bullet = 1,
    Buff = 2,
    Range = 3,
    Interval = 4,
    Summon = 5,
    SceneEvent = 6,
    Terrain = 7,
    BulletSplit = 8,
    Param = 9,
    Move = 10,
    Kill = 11,
    Chain = 12,
    Clear = 13,
    Normal = 14,
    // The numbering jumps from 14 to 22; 15 to 21 have no member.
    Defense = 22,
    Shield = 23,
};

enum class BattleFrameOpType : std::int32_t {
    None = 0,
    SelectSkill = 1,
    ShootBullet = 2,
    ClickBattleSkill = 3,
    OpneBox = 4,
    RandomSelectSkill = 5,
    SaveSelectSkill = 6,
    BattleResult = 7,
    ShootState = 8,
    RefshSkill = 9,
    RefshBox = 10,
    CreateDrone = 11,
    MoveDrone = 12,
    StopDrone = 13,
    SetBox = 14,
    CollectibleFusion = 15,
};

// No None member: a value-initialised group is Player. With only the two sides 0 and 1, code may
// be tempted to use the value as an index or to flip it, and a third group would break both.
enum class BattleGroup : std::int32_t {
    Player = 0,
    Monster = 1,
};

enum class BattleGrowthPropsType : std::int32_t {
    None = 0,
    UnlockRole = 1,
    RoleSkill = 2,
    FillBuff = 3,
};

// A bit set: each member after None is one power of two, from bit 0 (1) to bit 23 (8388608), so
// any combination is a distinct number. All 24 together make 16777215. A new member must take the
// next free bit, 16777216; a number that is not a power of two would overlap existing members. The
// bit order is not that of ERoleStatus: ImmunityFreeze is 2 and ImmunityStun is 4, while STUN is 2
// and FREEZE is 4. Immunity to a status therefore needs a mapping, not a direct comparison of the
// two numbers.
enum class BattleImmunityBuffType : std::uint32_t {
    None = 0,
    ImmunityParalysis = 1,
    ImmunityFreeze = 2,
    ImmunityStun = 4,
    ImmunityRepel = 8,
    ImmunityFrostbite = 16,
    ImmunityBullet = 32,
    ImmunityBoom = 64,
    ImmunityLiner = 128,
    ImmunityGround = 256,
    ImmunityGun = 512,
    ImmunityElectricity = 1024,
    ImmunityFire = 2048,
    ImmunityIce = 4096,
    ImmunityWind = 8192,
    ImmunityPhysics = 16384,
    ImmunityEnergyAttack = 32768,
    ImmunityBlood = 65536,
    ImmunityCompletIce = 131072,
    ImmunityCompletFire = 262144,
    ImmunityCompletWind = 524288,
    ImmunityCompletElectricity = 1048576,
    ImmunityControl = 2097152,
    ImmunitySpeed = 4194304,
    ImmunityBurning = 8388608,
};

enum class BattleInjuryType : std::int32_t {
    None = 0,
    Normal = 1,
    FirstHpLow = 2,
    RadnomPos = 3,
    DenfenseHurt = 4,
    LoseHpPercent = 5,
};

enum class BattleIntervalType : std::int32_t {
    None = 0,
    FixationCure = 1,
    FixationHurt = 2,
    MaxHpPrecentCureByHolder = 3,
    MaxHpPrecentHurtByHolder = 4,
    CoefCure = 5,
    CoefHurt = 6,
    AttackPercentHurtByHolder = 7,
    HpPrecentDoubleCureByHolder = 8,
    HpPrecentCureByHolder = 9,
    HpPrecentHurtByHolder = 10,
    HpPrecentCureBySource = 11,
    MaxHpPrecentCureBySource = 12,
    RandomAddEffect = 13,
    // Follows a gap: 14 to 20 have no member.
    GrantSkillChoice = 21,
    CurrentHpPercentHurtOnTrigger = 22,
};

// Also stored in 16 bits, so the same narrowing applies as for BattleEffectType: a wider number
// loses its upper bits on the cast instead of being rejected.
enum class BattleItemType : std::int16_t {
    None = 0,
    Box = 1,
    Obstacles = 2,
    Chariot = 3,
    Exp = 4,
    Health = 5,
    Bomb = 6,
    Magnet = 7,
    Gold = 8,
    Buff = 9,
    PropBox = 10,
};

enum class BattleMonsterAttackEventType : std::int32_t {
    None = 0,
    NormalAttack = 1,
    NearAttack = 2,
    FarAttack = 3,
    AttackTriggetEffect = 4,
    AttackRandomPos = 5,
    AttackReverseInjury = 6,
};

enum class BattleObjectCollisionType : std::int32_t {
    None = 0,
    Circle = 1,
    // Box and Rectangle are separate codes, 2 and 3. A switch over the shape needs a branch for
    // each of them.
    Box = 2,
    Rectangle = 3,
};

// Starts at 1, so a value-initialised variable matches none of the three.
enum class BattleResetSkillDataEnum : std::int32_t {
    AttackEnemy = 1,
    GemEffectEnd = 2,
    SkillCDEnd = 3,
};

enum class BattleResType : std::int32_t {
    None = 0,
    Player = 1,
    Role = 2,
    Monster = 3,
    Skill = 4,
    DefenseSkill = 5,
};

// Numbered 1 to 12 with no zero member; a target that was left at 0 selects nothing in this list.
enum class BattleSceneEventMountType : std::int32_t {
    Holder = 1,
    AllRoles = 2,
    AllEnemy = 3,
    Player = 4,
    Source = 5,
    Death = 6,
    HitTarget = 7,
    RangeMonster = 8,
    Defense = 9,
    MonsterPos = 10,
    StatusHolder = 11,
    WeightedPlayerEffect = 12,
};

enum class BattleSceneEventType : std::int32_t {
    None = 0,
    MonsterEvent = 1,
    BoostPorpEvent = 2,
    BuffEvent = 3,
    ItemEvent = 4,
    EnterDefend = 5,
    PlayEffect = 6,
    CreateSpecialMonster = 7,
    EnterBoss = 8,
    CreateSceneObject = 9,
    CreateLoop = 10,
    LimitHero = 11,
    ShowStoryTalk = 12,
    AddExp = 13,
};

enum class BattleShieldType : std::int32_t {
    None = 0,
    HpPerShield = 1,
    NumFullImmunityShield = 2,
    NumImmunityShield = 3,
};

// Do not cast between this type and BattleSkillStateType. The shared names are shifted by one
// because the other list begins with GUN: FIRE is 2 here and 3 there, and a 2 from here would read
// there as ELECTRICITY.
enum class BattleSkillAttrType : std::int32_t {
    None = 0,
    ELECTRICITY = 1,
    FIRE = 2,
    ICE = 3,
    WIND = 4,
};

enum class BattleSkillDamageType : std::int32_t {
    None = 0,
    TRAJECTORY = 1,
    BOOM = 2,
    LASER = 3,
    GROUND = 4,
};

enum class BattleSkillIgnoreType : std::int32_t {
    None = 0,
    // The number is 3, not 1, so 1 and 2 have no member. It equals FIRE in BattleSkillStateType,
    // while 3 in BattleSkillAttrType is ICE.
    IgnoreFireType = 3,
};

enum class BattleSkillKillType : std::int32_t {
    OnTrigger = 1,
    ChangeSkillDur = 2,
    ForbidPassiveEffect = 3,
};

// The codes run from 1 to 85 without a gap, followed by COUNT. Take the spellings exactly when
// searching or adding code: the first member contains the digit zero in place of a letter O, some
// names have three L's in a row, and one has a double underscore.
enum class BattleSkillPropertyType : std::int32_t {
    DAMAGE_C0EFFICIENT = 1,
    CD = 2,
    CD_ADD = 3,
    DURATION = 4,
    RANGE_EFFECT_VOLUME = 5,
    ATTR_DAMAGE = 6,
    RANGE_MOVE_SPEED = 7,
    EFFECT_COUNT = 8,
    EFFECT_INTERVAL = 9,
    BULLET_VOLUME = 10,
    BULLET_SPEEED = 11,
    BULLET_BALLISITIC_COUNT = 12,
    BULLET_PENETRATION_COUNT = 13,
    BULLET_HURT_ADD = 14,
    BULLET_SECONDARY_HURT_ADD = 15,
    RANGE_HURT_ADD = 16,
    RANGE_SECONDARY_HURT_ADD = 17,
    RANGE_EFFECT_RANGE = 18,
    RANGE_REPEL = 19,
    RANGE_REPEL_ADD = 20,
    RANGE_SECONDARY_REPEL = 21,
    RANGE_SECONDARY_REPEL_ADD = 22,
    BULLET_BOUNCE_COUNT = 23,
    BULLET_REPEL = 24,
    BULLET_REPEL_ADD = 25,
    BULLET_SECONDARY_REPEL = 26,
    BULLLET_SECONDARY_REPEL_ADD = 27,
    BULLLET_SPEED_ADD = 28,
    BULLLET_SECONDARY_SPEED_ADD = 29,
    BULLLET_SECONDARY_PENETRATION_COUNT = 30,
    RANGE_MOVE_SPEED_ADD = 31,
    RANGE_NUM = 32,
    RANGE_SECONDARY_NUM = 33,
    RANGE_DURATION = 34,
    RANGE_SECONDARY_DURATION = 35,
    RANGE_DURATION_ADD = 36,
    RANGE_DURATION_SECONDARY_ADD = 37,
    MIAN_TARGET_HURT_ADD = 38,
    RANGE_CENTER_RADIUS = 39,
    RANGE_CENTER_SKILL_COEFF = 40,
    RANGE_CENTER_DAMAGE_ADD = 41,
    RANGE_ATTRACT_VALUE = 42,
    RANGE_ATTRACT_VALUE_ADD = 43,
    BULLET_CATAPULT_COUNT = 44,
    EFFECT_DURATION_ADD = 45,
    DURATION_ADD = 46,
    BULLET_IGNORE_IMMUNE = 47,
    BULLET_SECONDARY_IGNORE_IMMUNE = 48,
    RANGE_IGNORE_IMMUNE = 49,
    RANGE_SECONDARY__IGNORE_IMMUNE = 50,
    BULLET_RETRACE_COUNT = 51,
    RANGE_MAIN_TARGET_REPEL = 52,
    RANGE_MAIN_TARGET_ADD_REPEL = 53,
    RANGE_SECONDARY_ATTRACT_VALUE = 54,
    RANGE_SECONDARY_ATTRACT_VALUE_ADD = 55,
    SKILL_RANGE_ADD_VALUE = 56,
    EFFECT_TRIGGER_PROBABILITY = 57,
    SKILL_CRIT_PROBABILITY = 58,
    SKILL_RANGE_ADD_PERCENT = 59,
    SKILL_CRIT = 60,
    RNGE_UPDATE_EFFECT_TIME = 61,
    SKILL_IDLE_FRAME = 62,
    RANGE_SECONDARY_EFFECT_VOLUME = 63,
    NORMAL_RANGE_EFFECT_DUR = 64,
    RANGE_INTERVAL_FRAME = 65,
    RANGE_SECONDARY_INTERVAL_FRAME = 66,
    RANGE_INTERVAL_FRAME_ADD = 67,
    RANGE_SECONDARY_INTERVAL_FRAME_ADD = 68,
    GEM_GLOBAL_DAMAGE = 69,
    GEN_MAIN_BULLET_DAMAGE = 70,
    GEM_RANGE_DAMAGE = 71,
    SKILL_LEVEL_DAMAGE = 72,
    TRACTION_SPEED = 73,
    TRACTION_SPEED_ADD = 74,
    REPEL_SPEED = 75,
    REPEL_SPEED_ADD = 76,
    DURATION_DAMAGE_ADD = 77,
    RANGE_SECONDARY_MOVE_SPEED_ADD = 78,
    RANGE_BOUNCE_COUNT = 79,
    RANGE_SECONDARY_BOUNCE_COUNT = 80,
    BULLET_SECONDARY_BOUNCE_COUNT = 81,
    BULLET_THREE_EFFECT_ADD = 82,
    MAIN_BULLET_MOVE_CRATE = 83,
    STRAIGHT_LINE_BOUNCE_COUNT = 84,
    RANGE_THREE_INTERVAL_FRAME = 85,
    // One past the last property. An array of COUNT elements has the indices 0 to 85, which lets a
    // property number serve as the index directly and leaves slot 0 without a property. A new
    // property has to take 86 and push COUNT to 87; otherwise its index would lie outside such an
    // array.
    COUNT = 86,
};

// Stored in one byte. A wider number keeps only its low 8 bits on the cast, so 256 would become
// None. Convert the value to int before writing it to a text stream, because a std::uint8_t is
// printed there as a character.
enum class BattleSkillState : std::uint8_t {
    None = 0,
    Sleep = 1,
    Running = 2,
    End = 3,
};

// Seven codes after None, with numbers that differ from the equally named ones in
// BattleSkillAttrType (there WIND is 4, here it is 5). Translate member by member when going from
// one to the other.
enum class BattleSkillStateType : std::int32_t {
    None = 0,
    GUN = 1,
    ELECTRICITY = 2,
    FIRE = 3,
    ICE = 4,
    WIND = 5,
    PHYSICS = 6,
    ENERGY_ATTACK = 7,
};

enum class BattleSkillType : std::int32_t {
    None = 0,
    Bullet = 1,
    Range = 2,
    Summon = 3,
    Move = 4,
};

// Zero is Born, a real state, so a value-initialised state variable already stands in Born and
// there is no code for "no state".
enum class BattleStateType : std::int32_t {
    Born = 0,
    Idle = 1,
    Move = 2,
    Repel = 3,
    Attack = 4,
    MoveAttack = 5,
    Die = 6,
    Reload = 7,
    AttackIng = 8,
    ReadyAttack = 9,
    ManualMovement = 10,
};

enum class BattleTerrainType : std::int32_t {
    None = 0,
    Rebound = 1,
};

enum class BattleTimeEventTriggerType : std::int32_t {
    None = 0,
    ChangeData = 1,
    RandomMovePos = 2,
    HurtHpMax = 3,
    CaskSubSkill = 4,
};

enum class CalculatedDamageConditionType : std::int32_t {
    None = 0,
    AttackDeBuff = 1,
    AttackBossOrElite = 2,
    // A second block of numbers starts at 1001, far from the first. A table indexed directly by
    // the code would need 1006 slots for eight members, so a switch or a map suits this type
    // better.
    TargetHpAboveDamageAdd = 1001,
    DebuffStateCountDamageAdd = 1002,
    DefenseLostHpStepDamageAdd = 1003,
    ExecuteLowHpNoBossElite = 1004,
    DroneDamageByKillCount = 1005,
};

enum class ConditionParamType : std::int32_t {
    None = 0,
    Hp = 1,
    Time = 2,
    Range = 3,
};

enum class CreateEffectDir : std::int32_t {
    // None is 1 here, not 0 as in the other types that have a None. A value-initialised field
    // holds 0 and so is not equal to None; set it explicitly, and do not test for "no direction"
    // by comparing with zero.
    None = 1,
    DirLockEnemy = 2,
    DirFix = 3,
    DirFixPos = 4,
    DirAngle = 5,
    DirTarget = 6,
};

enum class DeathSubType : std::int32_t {
    None = 0,
    DefenseLow = 1,
};

// Numbered 0 to 64 without a gap. The names it has in common with BattleEffectCreatePosType carry
// other numbers; for example 4 is LineHostPos here but SourcePos there, so the two kinds of code
// must be kept apart all the way from where they are read.
enum class EffectCreatePos : std::int32_t {
    None = 0,
    PlayerFront = 1,
    PlayerFrontRandom = 2,
    FollowHost = 3,
    LineHostPos = 4,
    RandomNearPos = 5,
    ParamEndPos = 6,
    HostPosIncrease = 7,
    ParamStartPos = 8,
    BulletPos = 9,
    BulletEnemyPos = 10,
    HostRandomDirPos = 11,
    FollowHostCircleIncrease = 12,
    RotationCustom = 13,
    HostPosAngleIncrease = 14,
    HostCircleRandom = 15,
    BulletRandomPos = 16,
    PropHeighestRandom = 17,
    ParamTargetUUID = 18,
    SourcePos = 19,
    LockEnemyPos = 20,
    NearEnemyPos = 21,
    BulletSplitPos = 22,
    SequentialAppearance = 23,
    SecondaryEffectMainPos = 24,
    HostPosTargetDir = 25,
    HostPosRandomTargetDir = 26,
    ParentEffectLimitRandomPos = 27,
    ParentEffectHolderPos = 28,
    ParentEffectRandoDirPos = 29,
    BulletHightPos = 30,
    SearchRandomPos = 31,
    RandomAppearance = 32,
    LineEndPos = 33,
    WorldPos = 34,
    RandomRangePos = 35,
    LimtRangeRandomEnemyPos = 36,
    effectPos = 37,
    LimtRangeRandomEnemyPosY = 38,
    SkillEnemyPosY = 39,
    effectPosSearchEnemyDir = 40,
    LimtRangeCrittersRandomEnemyPos = 41,
    LimitRanmdomPos = 42,
    bulletTargetPos = 43,
    SkillRangeRandomEnemyPos = 44,
    PlayerBulletShoot = 45,
    NormalEffectPos = 46,
    BulletFixDisPos = 47,
    HostPosTargetDirEffect = 48,
    PlayerBulletEffectPos = 49,
    PlayerBulletPos = 50,
    WorldPosEnemyDir = 51,
    GunPosEnemyDir = 52,
    BulletFixDisPosOtherPos = 53,
    EffectHostPosDirPos = 54,
    SkillEnemyPos = 55,
    WorldPosAngleIncrease = 56,
    WorldLimitRandomRange = 57,
    BulletPosSearchRandomPos = 58,
    CircleRandmoEnemyPos = 59,
    BulletPosSearchRandomPosDir = 60,
    TargetPos = 61,
    BulletPosSearchEnmeyPos = 62,
    StraightLineBoundSubEffectPos = 63,
    SupplyReward = 64,
};

enum class EffectFollowSearchType : std::int32_t {
    None = 0,
    RangeOhterEnemy = 1,
    NearLockEnemy = 2,
    ClearEffect = 3,
    AABBRangeEnemy = 4,
    UseSkillEnemy = 5,
    NearLockEnemyPos = 6,
};

// A separate numbering from BattleEffectMoveType and from EffectMoveType: the number 7 is
// TraceRandomEnmy here, RangeChange in the first and BezierMove in the second.
enum class EffectMoveDirType : std::int32_t {
    None = 0,
    MoverHostDir = 1,
    MoveDir = 2,
    RandomDir = 3,
    SearchNearestEnemy = 4,
    RandomFrontDir = 5,
    EffectFont = 6,
    TraceRandomEnmy = 7,
    SearchNearestChangeEnemy = 8,
    DelayBulletFrontMove = 9,
    BouncingBallRandomDir = 10,
    RotateHostDir = 11,
    PendulumDir = 12,
    MainLinerTargetDir = 13,
    SecondLineDir = 14,
    TornadoDir = 15,
    TransitionChaseDir = 16,
    VerDown = 17,
    MoveConfigTargetPos = 18,
    TransitionChaseChainDir = 19,
    RotationTarget = 20,
    RangeChange = 21,
    MoveTargetPos = 22,
    FollowBulletPosAndRotation = 23,
    LookAtTargetAndReSearch = 24,
    MovePlayerDirPos = 25,
    TraceRandomEffectEnmy = 26,
    FollowParentEffectPath = 27,
};

enum class EffectMoveType : std::int32_t {
    None = 0,
    Line = 1,
    BouncingBall = 2,
    Rotaion = 3,
    AnimTrack = 4,
    BouncingBallRange = 5,
    SpiralSpin = 6,
    BezierMove = 7,
};

// Zero is Miss, so a floater whose type was never set is indistinguishable from a real miss.
enum class EFloaterType : std::int32_t {
    Miss = 0,
    Damage = 1,
    Crit = 2,
    Cure = 3,
    Blocked = 4,
    GroundImmunity = 5,
    Immunity = 6,
};

// A bit set of 20 statuses, from bit 0 (DEATH) to bit 19 (BURNING, 524288); all together make
// 1048575, and the next free bit is 1048576. NORMAL is the absence of every bit, not a bit of its
// own: "status & NORMAL" is NORMAL for any status, so test for it with ==. For a real flag compare
// the masked value, as in (status & FREEZE) != NORMAL, because a scoped enumeration does not
// convert to bool.
enum class ERoleStatus : std::uint32_t {
    NORMAL = 0,
    DEATH = 1,
    STUN = 2,
    FREEZE = 4,
    SERIOUSINJURY = 8,
    SILENCE = 16,
    PALSY = 32,
    CHIMATLON = 64,
    BLEED = 128,
    INVINCIBLE = 256,
    CHAORS = 512,
    TOXICOSIS = 1024,
    RAGE = 2048,
    SUPERRAGE = 4096,
    CONFINEMENT = 8192,
    CLOAKING = 16384,
    SAVEBODY = 32768,
    FULLHPCRIT = 65536,
    DODGETRAJECTORY = 131072,
    SPEDDREDUCE = 262144,
    BURNING = 524288,
};

enum class FrameModelType : std::int32_t {
    None = 0,
    FrameAnim = 1,
    Boss = 2,
};

// Numbered 1 to 20 with no zero member, so 0 cannot be mistaken for one of the effects.
enum class GemTriggetPropertyType : std::int32_t {
    CastSkill = 1,
    ChangeSkillData = 2,
    AddWaveEffect = 3,
    AddWaveHp = 4,
    RecoverWaveHp = 5,
    AddPlayerEffect = 6,
    WaveDamageRec = 7,
    ChangeTriggerSkillData = 8,
    RecoverWaveHpVal = 9,
    ChangeEffectIdData = 10,
    TransmitBronPos = 11,
    ChanceSeckill = 12,
    ReCastkill = 13,
    ReAddEffect = 14,
    InitSelectSKill = 15,
    PlayerSubSkill = 16,
    PlayerSubPosSkill = 17,
    ChaneDamage = 18,
    ReduceSkillCD = 19,
    AddAttackDamage = 20,
};

enum class GeneralPassiveExecuteType : std::int32_t {
    None = 0,
    HealPlayerByMaxHpPercent = 1,
    AddDamage = 2,
    AddEffect = 3,
    HitCirtical = 4,
    Seckill = 5,
    AddNumDamage = 6,
    ChangeData = 7,
    AddDroneDamage = 8,
    ReduceRoleSkillCD = 9,
    AddNumDamageAndHpDamage = 10,
};

// Easy to confuse with HitTargetTriggerEnum, as the two share names whose numbers are swapped:
// here 11 is HitDebuffMonster and 14 is HitAceMonster, there 11 is HitAceMonster and 14 is
// HitDebuffMonster. A code read through the wrong type would still look plausible.
enum class HitTargetConditionEnum : std::int32_t {
    NormalHit = 1,
    CumulativeHit = 2,
    RemoteHitTarget = 3,
    AttackHightHpMonster = 4,
    MainBulletHitTarget = 5,
    DamageAddHpPer = 6,
    CloseHitTarget = 7,
    HitTargtEffectSubType = 8,
    HitFullHpTargetCrit = 9,
    HitBoss = 10,
    HitDebuffMonster = 11,
    HitMonsterChanceIgnoreDef = 12,
    HitMonterRandomChange = 13,
    HitAceMonster = 14,
    ReCaskSkill = 15,
    CritAddDamage = 16,
    DefenseHpLow = 17,
    IngoreDef = 18,
    PreWallCount = 19,
    HitAceMonsterReduceMaxHp = 20,
    RandomSkillGlobalAtkCoeff = 21,
    HitNum = 22,
};

enum class HitTargetTriggerEnum : std::int32_t {
    EffectDataChange = 1,
    BulletDeflection = 2,
    BulletBlcok = 3,
    EvadeBullet = 4,
    AddElectricityeffect = 5,
    HitSameTarget = 6,
    HitSskillTargtTime = 7,
    AddEffect = 8,
    HitSameTargetAddDamage = 9,
    CatapultEndAddDamage = 10,
    HitAceMonster = 11,
    TotalDiffHitDamageAddEffect = 12,
    HitHightHp = 13,
    HitDebuffMonster = 14,
    RandomCheck = 15,
    HitLowHp = 16,
    HpReducePer = 17,
    FightTimeAddDamage = 18,
    TalentCastCountAddDamage = 19,
    SkillLevelAddDamage = 20,
    LevelAddDamage = 21,
    KillCount = 22,
    DefenseHpPer = 23,
    TotalDamage = 24,
    ChangeAttractAddValue = 25,
    HitAddOrDelete = 26,
    HitMeetConditChangePenetrate = 27,
    // 28 has no member; the list goes from 27 straight to 29.
    ExplosionHolderStates = 29,
};

enum class InjuredConditionEnum : std::int32_t {
    HolderInjuredCounterattack = 1,
    HolderHpLow = 2,
    HolderHpLostPer = 3,
    HolderHpHight = 4,
};

// Unsigned, yet not a bit set: the numbers simply count from 0 to 11. Combining TrackPlayer (1)
// with MoveBack (2) would give 3, which is MovePlayerDir. No bitwise operators are defined for
// this type, so such an expression does not compile, and none should be added.
enum class PathFindingType : std::uint32_t {
    None = 0,
    TrackPlayer = 1,
    MoveBack = 2,
    MovePlayerDir = 3,
    MoveFront = 4,
    FromationDir = 5,
    NotMove = 6,
    MoveDir = 7,
    TrackTarget = 8,
    SpinTarget = 9,
    MoveReverseDir = 10,
    MoveLeftAndRight = 11,
};

enum class RetraceEnum : std::int32_t {
    EffecttSpeedChaneg = 1,
    DamageChange = 2,
};

enum class SearchType : std::int32_t {
    DefenseFirstEnemy = 1,
    DefenseSeqEnemy = 2,
    DefenseRandomEnemy = 3,
    RangReDuplicate = 4,
    ParentRandomEnemy = 5,
    EffectRandomEnemy = 6,
    EffectSeqEnemy = 7,
    PlayerPos = 8,
    ParentTargetPosRandomPos = 9,
    UseSkillEnemy = 10,
    DroneAtkingByOrientation = 11,
    // 12 has no member. UseSkillEnemy above is 10, but 5 in EffectFollowSearchType, so the search
    // codes of the two types are not interchangeable either.
    FollowMoveEnemy = 13,
};

enum class SkillKillConditionEnum : std::int32_t {
    AddEffect = 1,
    WallHpReturn = 2,
};

enum class SkillUpBreakClearEffect : std::int32_t {
    None = 0,
    Up = 1,
    Break = 2,
    Module = 3,
    Interrupt = 4,
};

enum class TriggerType : std::int32_t {
    None = 0,
    Normal = 1,
    StayRange = 2,
    ExitRange = 3,
    StayInterceptRange = 4,
};

// Scoped enumerations have no built-in bitwise operators, so each overload goes through
// std::uint32_t, the underlying type, and back. As that type is fixed, every 32-bit result is a
// valid value even when no single member has it. There is an overload set per type and no mixed
// one, so combining an immunity with an ERoleStatus does not compile.
constexpr BattleImmunityBuffType operator|(BattleImmunityBuffType a, BattleImmunityBuffType b) {
    return static_cast<BattleImmunityBuffType>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr BattleImmunityBuffType operator&(BattleImmunityBuffType a, BattleImmunityBuffType b) {
    return static_cast<BattleImmunityBuffType>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr BattleImmunityBuffType operator^(BattleImmunityBuffType a, BattleImmunityBuffType b) {
    return static_cast<BattleImmunityBuffType>(static_cast<std::uint32_t>(a) ^ static_cast<std::uint32_t>(b));
}
// Inverts all 32 bits, including the 8 that no member uses: ~None is 4294967295, not 16777215. Use
// the result as a mask with &, and do not store it or compare it with a combination of members.
constexpr BattleImmunityBuffType operator~(BattleImmunityBuffType a) {
    return static_cast<BattleImmunityBuffType>(~static_cast<std::uint32_t>(a));
}
// The compound forms write the result back into the left operand and return a reference to it. The
// left side must therefore be a modifiable variable, while | and & leave both operands as they
// were.
constexpr BattleImmunityBuffType& operator|=(BattleImmunityBuffType& a, BattleImmunityBuffType b) { return a = a | b; }
constexpr BattleImmunityBuffType& operator&=(BattleImmunityBuffType& a, BattleImmunityBuffType b) { return a = a & b; }
constexpr BattleImmunityBuffType& operator^=(BattleImmunityBuffType& a, BattleImmunityBuffType b) { return a = a ^ b; }

constexpr ERoleStatus operator|(ERoleStatus a, ERoleStatus b) {
    return static_cast<ERoleStatus>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
// Keeps the bits both sides share. With a status of 6 (STUN and FREEZE), & FREEZE gives 4, while &
// DEATH gives 0, which is NORMAL. To ask for several flags at once, compare with the whole mask: a
// result that is merely not NORMAL means at least one of them is set.
constexpr ERoleStatus operator&(ERoleStatus a, ERoleStatus b) {
    return static_cast<ERoleStatus>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr ERoleStatus operator^(ERoleStatus a, ERoleStatus b) {
    return static_cast<ERoleStatus>(static_cast<std::uint32_t>(a) ^ static_cast<std::uint32_t>(b));
}
// Mainly useful for removing a flag: ~STUN is 4294967293, and 6 & 4294967293 leaves 4, which is
// FREEZE alone. Bits 20 to 31, which have no member, are set in the result too.
constexpr ERoleStatus operator~(ERoleStatus a) { return static_cast<ERoleStatus>(~static_cast<std::uint32_t>(a)); }
constexpr ERoleStatus& operator|=(ERoleStatus& a, ERoleStatus b) { return a = a | b; }
constexpr ERoleStatus& operator&=(ERoleStatus& a, ERoleStatus b) { return a = a & b; }
// Toggles rather than clears: 6 ^ STUN gives 4, but 4 ^ STUN gives 6 again. To end a status that
// may already be gone, use "status &= ~flag", which changes nothing when the flag is not set.
constexpr ERoleStatus& operator^=(ERoleStatus& a, ERoleStatus b) { return a = a ^ b; }

}  // namespace BattleSystem
