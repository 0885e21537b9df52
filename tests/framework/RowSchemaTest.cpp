/*
 * Pins the column layout of the table row classes against a hand-written list. Each entry pairs a
 * row's type descriptor with its name and its columns written as one string. The first test
 * rebuilds that string from the descriptor's fields and compares the two; the second compares the
 * list, position by position, with the registry of all rows and tries the lookup by name. Both
 * tests read the same array, so its order matters as well as its content: adding, removing,
 * renaming or moving a row or a column means changing the matching entry here.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/rows/AllRows.h"
#include "framework/rows/AllianceDecisiveEffectConfig.h"
#include "framework/rows/DrawCardPoolConfig.h"
#include "framework/rows/DroneChipConfig.h"
#include "framework/rows/DroneChipupgradeConfig.h"
#include "framework/rows/DroneSuitConfig.h"
#include "framework/rows/DuplicateConfig.h"
#include "framework/rows/DuplicateGiftConfig.h"
#include "framework/rows/DuplicateLevelAwardConfig.h"
#include "framework/rows/EquipmentConfig.h"
#include "framework/rows/EquipmentQualityConfig.h"
#include "framework/rows/EquipmentSuitConfig.h"
#include "framework/rows/EquipmentUpgradeConfig.h"
#include "framework/rows/ExpBaseConfig.h"
#include "framework/rows/FunctionOpenAventrueConfig.h"
#include "framework/rows/FunctionOpenConfig.h"
#include "framework/rows/GlobalConfig.h"
#include "framework/rows/ItemConfig.h"
#include "framework/rows/ItemIdentityConfig.h"
#include "framework/rows/ItemRecoverConfig.h"
#include "framework/rows/ItemResourceConfig.h"
#include "framework/rows/ItemScoreConfig.h"
#include "framework/rows/ItemVoucherConfig.h"
#include "framework/rows/MainEnterBtnTemplateConfig.h"
#include "framework/rows/PlayerCounterConfig.h"
#include "framework/rows/RechargeDirectGiftEntryConfig.h"
#include "framework/rows/RechargeEntryConfig.h"
#include "framework/rows/RechargeExchangeConfig.h"
#include "framework/rows/RescueAchieveConfig.h"
#include "framework/rows/RescueAwardConfig.h"
#include "framework/rows/RescueEffectConfig.h"
#include "framework/rows/RescueStageConfig.h"
#include "framework/rows/SkipGetWayConfig.h"
#include "framework/rows/StoneConfig.h"
#include "framework/rows/StoneDesConfig.h"
#include "framework/rows/StoneRolledConfig.h"
#include "framework/rows/TalentBaseConfig.h"
#include "framework/rows/BattleSkillRougeConfig.h"
#include "framework/rows/BattleConstConfig.h"
#include "framework/rows/BattleDuplicateSceneConfig.h"
#include "framework/rows/BattleEffectConfig.h"
#include "framework/rows/BattleIntervalEffectConfig.h"
#include "framework/rows/BattleLevelConfig.h"
#include "framework/rows/BattleMapEventConfig.h"
#include "framework/rows/BattleModuleConfig.h"
#include "framework/rows/BattleRangeEffectConfig.h"
#include "framework/rows/BattleResonanceConfig.h"
#include "framework/rows/BattleResourcesConfig.h"
#include "framework/rows/BattleSceneBuffDropConfig.h"
#include "framework/rows/BattleSkillConfig.h"
#include "framework/rows/BattleSummonEffectConfig.h"

namespace {

// Every row class with its columns in declaration order ("name:type"), as the table authors
// know them: own columns, then inherited ones, then id.
struct Expected {
    // The address of the descriptor serves as the row's identity. The registry test compares these
    // pointers and not names, so RowType::Of must give the same object for a class each time it is
    // called; an equal copy at another address would fail.
    const Core::RowType* type;
    // The bare class name, without its namespace: BattleSystem::BattleConstConfig is listed as
    // "BattleConstConfig". It is also printed with a failed comparison to tell which row was at
    // fault.
    const char* name;
    // All columns in one string, with a single space between columns and none at either end,
    // because the test compares the whole text and does not split it. The type words are text,
    // int, long, bool, float and double; [] marks a list and [][] a list of lists, so
    // "consume:int[][]" is a column holding lists of integers.
    const char* fields;
};

// The entries stand in the order in which the registry returns its types, so a new row has to be
// inserted at the same position in both. Columns that come from a base class are written out again
// for each derived row: the run from effectName to addChance appears for BattleEffectConfig and
// again, after their own columns, for the interval, range and summon effect rows. A change to one
// of those shared columns therefore touches four entries. The Of calls are made before any test
// body runs.
const Expected expected[] = {
    {&Core::RowType::Of<AllianceDecisiveEffectConfig>(), "AllianceDecisiveEffectConfig", "name:text positiveIcon:text positiveDesc:text positiveEffect:int id:long"},
    {&Core::RowType::Of<DrawCardPoolConfig>(), "DrawCardPoolConfig", "name:text boxIconPath:text boxBgPath:text limitQuality:int awardOddsTxt:text poolType:int saveRecord:bool singleConsume:int[][] singleGemConsume:int[][] multipleDiscount:float multipleCount:int freeCount:int dailyDrawCount:int poolTimesClose:int sortId:int extraAward:int[][] id:long"},
    {&Core::RowType::Of<DroneChipConfig>(), "DroneChipConfig", "name:text droneId:int quality:int levelCap:int position:int suitId:int decomposeBack:int icon:text id:long"},
    {&Core::RowType::Of<DroneChipupgradeConfig>(), "DroneChipupgradeConfig", "quality:int level:int exp:int basePropertyValue:float id:long"},
    {&Core::RowType::Of<DroneSuitConfig>(), "DroneSuitConfig", "effectId:int[] isNormal:bool id:long"},
    {&Core::RowType::Of<DuplicateConfig>(), "DuplicateConfig", "preId:int noId:int name:text type:int isStory:bool mapId:int sequence:int nextId:int bgIcon:text bgEffect:text monsterId:int[] star1Award:int[][] star2Award:int[][] star3Award:int[][] dropAward:int[][] unlockModule:int recover:int actionMedalLimit:int isReward:bool startGuide:int id:long"},
    {&Core::RowType::Of<DuplicateGiftConfig>(), "DuplicateGiftConfig", "duplicateId:int name:text icon:text desc:text discount:text consume:int[][] award:int[][] id:long"},
    {&Core::RowType::Of<DuplicateLevelAwardConfig>(), "DuplicateLevelAwardConfig", "duplicateId:int level:int award:int[][] id:long"},
    {&Core::RowType::Of<EquipmentConfig>(), "EquipmentConfig", "name:text desc:text icon:text qualityId:int slots:int stage:int getWay:int[] baseReward:int[][] id:long"},
    {&Core::RowType::Of<EquipmentQualityConfig>(), "EquipmentQualityConfig", "name:text nextId:int quality:int stageTypeName:text consume:int[][] initProperty:float[][] id:long"},
    {&Core::RowType::Of<EquipmentSuitConfig>(), "EquipmentSuitConfig", "quality:int suitProperty:float[][] id:long"},
    {&Core::RowType::Of<EquipmentUpgradeConfig>(), "EquipmentUpgradeConfig", "initProperty:float[][] helmetConsume:int[][] clotheConsume:int[][] footConsume:int[][] armConsume:int[][] trouserConsume:int[][] gloveConsume:int[][] id:long"},
    {&Core::RowType::Of<ExpBaseConfig>(), "ExpBaseConfig", "playerExp:long expAward:int[][] id:long"},
    {&Core::RowType::Of<FunctionOpenAventrueConfig>(), "FunctionOpenAventrueConfig", "type:int name:text desc:text help:text icon:text award:int[][] istype:bool id:long"},
    {&Core::RowType::Of<FunctionOpenConfig>(), "FunctionOpenConfig", "desc:text tip:text showUnlockIcon:text unlockCom:text[] level:int duplicateSid:int newOpenKey:text id:long"},
    {&Core::RowType::Of<GlobalConfig>(), "GlobalConfig", "Desc:text Value:text id:long"},
    {&Core::RowType::Of<ItemConfig>(), "ItemConfig", "name:text isShow:bool type:int quality:int useRoleLevel:int synthesizeConsume:int[][] sellObtain:int[][] sellObtain2:int[][] decomposeObtain:int[][] useOption:int[][] expireTime:text param1:text param2:text param3:text bagType:int showType:int describe:text minorDesc:text icon:text smallIcon:text getWay:int[] sort:int useGains:int[][] randomBox:int[][] useSkip:int redpoint:int id:long"},
    {&Core::RowType::Of<ItemIdentityConfig>(), "ItemIdentityConfig", "isInit:bool name:text type:int quality:int path:text describe:text isShow:bool unlockConsume:int[][] dressUpActivate:int partnerActivate:int duplicateActivate:int rechageActivate:int param1:text id:long"},
    {&Core::RowType::Of<ItemRecoverConfig>(), "ItemRecoverConfig", "name:text quality:int recoverType:int upperLimit:int unitTime:int unitNum:int overLimit:int icon:text smallIcon:text describe:text id:long"},
    {&Core::RowType::Of<ItemResourceConfig>(), "ItemResourceConfig", "name:text normalResource:int icon:text smallIcon:text describe:text quality:int getWay:int[] id:long"},
    {&Core::RowType::Of<ItemScoreConfig>(), "ItemScoreConfig", "name:text type:int quality:int desc:text useLevel:int getWay:int[] icon:text id:long"},
    {&Core::RowType::Of<ItemVoucherConfig>(), "ItemVoucherConfig", "currency:text name:text uiName:text icon:text smallIcon:text describe:text quality:int getWay:int[] id:long"},
    {&Core::RowType::Of<MainEnterBtnTemplateConfig>(), "MainEnterBtnTemplateConfig", "name:text icon:text effect:text id:long"},
    {&Core::RowType::Of<PlayerCounterConfig>(), "PlayerCounterConfig", "type:int limitCount:int id:long"},
    {&Core::RowType::Of<RechargeDirectGiftEntryConfig>(), "RechargeDirectGiftEntryConfig", "preId:int rechargeId:int award:int[][] limit:int discount:float awardType:int awardSid:int[] id:long"},
    {&Core::RowType::Of<RechargeEntryConfig>(), "RechargeEntryConfig", "name:text module:int price:float rechargeId:int icon:text gold:int[][] firstExtraGold:int[][] extraGold:int[][] id:long"},
    {&Core::RowType::Of<RechargeExchangeConfig>(), "RechargeExchangeConfig", "CNY:text[] JPY:text[] USD:text[] AUD:text[] GBP:text[] CAD:text[] TWD:text[] EUR:text[] CHF:text[] CZK:text[] DKK:text[] HKD:text[] HUF:text[] NOK:text[] NZD:text[] PLN:text[] SEK:text[] SGD:text[] THB:text[] PHP:text[] MXN:text[] ILS:text[] RUB:text[] KRW:text[] VND:text[] IDR:text[] CLP:text[] MYR:text[] BRL:text[] AED:text[] BDT:text[] PEN:text[] RON:text[] SAR:text[] INR:text[] ISK:text[] BGN:text[] ARS:text[] MOP:text[] id:long"},
    {&Core::RowType::Of<RescueAchieveConfig>(), "RescueAchieveConfig", "finish:text[] name:text isPoint:bool award:int[][] point:int sort:int id:long"},
    {&Core::RowType::Of<RescueAwardConfig>(), "RescueAwardConfig", "stageId:int level:int award:int[][] id:long"},
    {&Core::RowType::Of<RescueEffectConfig>(), "RescueEffectConfig", "name:text positiveIcon:text negativeIcon:text positiveDesc:text negativeDesc:text positiveEffect:int negativeEffect:int televisionBG:text id:long"},
    {&Core::RowType::Of<RescueStageConfig>(), "RescueStageConfig", "duplicateId:int name:text sceneId:int normal:int[] elite:int[] boss:int[] recover:int passConsume:int[][] id:long"},
    {&Core::RowType::Of<SkipGetWayConfig>(), "SkipGetWayConfig", "name:text icon:text getDesc:text skipType:int skipInfo:int[] targetType:int id:long"},
    {&Core::RowType::Of<StoneConfig>(), "StoneConfig", "name:text icon:text desc:text desVal:float[] slots:int quality:int groupId:int isRare:bool effectSkill:int[] property:float[][] effect:int[] id:long"},
    {&Core::RowType::Of<StoneDesConfig>(), "StoneDesConfig", "des:text unchangeddes:text symbol:bool group:int[] id:long"},
    {&Core::RowType::Of<StoneRolledConfig>(), "StoneRolledConfig", "slots:int quality:int consume:int[][] id:long"},
    {&Core::RowType::Of<TalentBaseConfig>(), "TalentBaseConfig", "name:text unlockId:int consumeId:int consumeCount:int[] skillPropertyIds:int[] attackBonus:int[] skillLevel:int skilMaxLevel:int descibe:text skillIconpath:text energyConsume:int descFromats:text[] id:long"},
    {&Core::RowType::Of<BattleSkillRougeConfig>(), "BattleSkillRougeConfig", "initId:long name:text des:text icon:text smallIcon:text preIds:long[] repelIds:long[] replaceId:long weight:int isUnlock:bool skillName:text recommendLevel:int id:long"},
    {&Core::RowType::Of<BattleSystem::BattleConstConfig>(), "BattleConstConfig", "desc:text value:text id:long"},
    {&Core::RowType::Of<BattleSystem::BattleDuplicateSceneConfig>(), "BattleDuplicateSceneConfig", "scenePath:text mapName:text mapResId:int eventGroup:text[][] bossActionIds:int[][] attrCoeffId:long expConfigId:long copyCoeff:double terrainId:long id:long"},
    {&Core::RowType::Of<BattleSystem::BattleEffectConfig>(), "BattleEffectConfig", "effectName:text type:int delayTime:double subType:int effectStatus:int[] duration:double effectPathId:long createPosParam:float[][] createPosType:int addType:int addJudgeType:int overlayNum:int notAddSOType:int[] audioID:long hitAudioId:long[] isDeathClear:bool addChance:double id:long"},
    {&Core::RowType::Of<BattleSystem::BattleIntervalEffectConfig>(), "BattleIntervalEffectConfig", "hurtValue:double skillCoeff:double baseValue:double triggerProbability:double isHit:bool intervalType:int interval:double num:int addSelfEffectId:long[] attrType:int skillStateType:int limitMaxDamage:double assignSid:int isImmediatelyTrigger:bool effectName:text type:int delayTime:double subType:int effectStatus:int[] duration:double effectPathId:long createPosParam:float[][] createPosType:int addType:int addJudgeType:int overlayNum:int notAddSOType:int[] audioID:long hitAudioId:long[] isDeathClear:bool addChance:double id:long"},
    {&Core::RowType::Of<BattleSystem::BattleLevelConfig>(), "BattleLevelConfig", "killCount:int[] id:long"},
    {&Core::RowType::Of<BattleSystem::BattleMapEventConfig>(), "BattleMapEventConfig", "eventType:int monsterGroup:double[][] attrCoeff:double[] randomMonsterGroup:double[][] id:long"},
    {&Core::RowType::Of<BattleSystem::BattleModuleConfig>(), "BattleModuleConfig", "name:text icon:text sceneIcon:text effects:long[][] resonanceId:int[] descs:text[] pertainBattleTypes:int[] id:long"},
    {&Core::RowType::Of<BattleSystem::BattleRangeEffectConfig>(), "BattleRangeEffectConfig", "typeLevel:int effectVolumes:double[] searchType:int moveType:int moveParam:double[][] moveDirType:int interval:double num:int baseValue:double skillCoeff:double skillStateType:int hitEffectId:long hitEffectPosOffset:double[] collision:double[][] collisionTarget:text[] triggerType:int[] rangeSubType:int isSingleAttack:bool repelDir:double[] belongSkillId:long addLimitedData:int[][] addLimitedSkillId:long isRepel:bool isSingleTraction:bool isImmediatelyTrigger:bool intervalFrame:int searchConifgId:long searchOffset:double[] directionParam:double[][] multEffectDirAngle:double moveCreateEffect:double[] skillDamageType:int assignSid:int circleGroupEffectId:long circleGroupOffsets:double[][] circleGroupInterval:double circleGroupEndPolicy:int circleGroupMoveMode:int circleGroupRadius:double circleGroupMode:int effectName:text type:int delayTime:double subType:int effectStatus:int[] duration:double effectPathId:long createPosParam:float[][] createPosType:int addType:int addJudgeType:int overlayNum:int notAddSOType:int[] audioID:long hitAudioId:long[] isDeathClear:bool addChance:double id:long"},
    {&Core::RowType::Of<BattleSystem::BattleResonanceConfig>(), "BattleResonanceConfig", "moduleId:long changeSkillId:int id:long"},
    {&Core::RowType::Of<BattleSystem::BattleResourcesConfig>(), "BattleResourcesConfig", "modelName:text modelPath:text id:long"},
    {&Core::RowType::Of<BattleSystem::BattleSceneBuffDropConfig>(), "BattleSceneBuffDropConfig", "buffId:long name:text buffIcon:text buffImg:text buffDesc:text isGain:bool id:long"},
    {&Core::RowType::Of<BattleSystem::BattleSkillConfig>(), "BattleSkillConfig", "skillType:int skillName:text skillRangeType:int isRangeLately:bool skillRange:double[] skillDamageType:int skillAttrType:int animTime:double icon:text sceneIcon:text upgradeIcons:text[] upgradeDescs:text[] RemoveEffectConditionType:int[] initSkillPropertyIds:int SkillPropertyLevelIds:int[] talentCount:int skillTimeRate:float durSkillStartTime:double isForceIdle:bool droneStarSkillProperty:int[][] SkillMainEffecteIds:int isIgnoreEndPlayAnim:bool id:long"},
    {&Core::RowType::Of<BattleSystem::BattleSummonEffectConfig>(), "BattleSummonEffectConfig", "summonIds:int[] initPosTypes:int pointArgss:float[][] durTime:double skillIds:long[] effectName:text type:int delayTime:double subType:int effectStatus:int[] duration:double effectPathId:long createPosParam:float[][] createPosType:int addType:int addJudgeType:int overlayNum:int notAddSOType:int[] audioID:long hitAudioId:long[] isDeathClear:bool addChance:double id:long"},
};

// Works from the descriptors alone: no row object is created and no table is read. The test
// therefore covers names, types and order of the columns, but not the parsing of values into them.
TEST(RowSchemas, EveryRowHasItsColumnsInDeclarationOrder) {
    for (const auto& row : expected) {
        // Declared inside the loop so that each row starts from an empty string; columns of the
        // previous row would otherwise lead the next one.
        std::string fields;
        // The fields are taken in the order the descriptor gives them, without sorting. Two
        // swapped columns therefore fail the test even when the set of columns is unchanged.
        for (const auto& field : row.type->Fields()) {
            // The separator goes before each column except the first, which leaves no space at the
            // end. For StoneRolledConfig the string grows from "slots:int" to "slots:int
            // quality:int", then gains " consume:int[][]" and last " id:long", exactly as the
            // entry is written.
            if (!fields.empty()) fields += ' ';
            // Both parts are made into std::string first so that + joins text whatever string-like
            // type the field members have.
            fields += std::string(field.name) + ":" + std::string(field.typeName);
        }
        // A non-fatal check: when one row differs, its columns are still compared and the loop
        // goes on, so a single run reports all the rows that are wrong.
        EXPECT_EQ(row.type->Name(), row.name);
        // Letters must match exactly, case and unusual spellings included. GlobalConfig has
        // "Desc:text Value:text" while BattleConstConfig has "desc:text value:text", and
        // exchanging the two would fail. The row name is added because the two column strings
        // alone do not tell which class they belong to.
        EXPECT_EQ(fields, row.fields) << row.name;
    }
}

// Since the entries in the array all name different classes, equal length and equal pointers at
// each position together prove that no row is absent from the registry, listed twice or out of
// place.
TEST(RowSchemas, AllRowsListsEveryRowOnce) {
    const auto types = Core::AllRows::Types();
    // This one is fatal on purpose. The loop below runs to types.size() but also indexes the
    // array, so with a longer registry it would read past the array's end. A row registered
    // without an entry here, or the reverse, stops the test at this line.
    ASSERT_EQ(types.size(), std::size(expected));
    // Compares addresses, so two classes with identical columns are still told apart. The name
    // streamed on failure is the one expected at that position; after a single misplaced row, a
    // run of neighbouring positions may be reported too.
    for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(types[i], expected[i].type) << expected[i].name;
    // Lookup by name must lead to the very descriptor that RowType::Of gives, so callers can
    // compare or use either one interchangeably.
    EXPECT_EQ(Core::AllRows::Find("ItemConfig"), &Core::RowType::Of<ItemConfig>());
    // The lookup is case-sensitive, and an unknown name gives null instead of an exception, so a
    // caller has to check the result before using it.
    EXPECT_EQ(Core::AllRows::Find("itemconfig"), nullptr);
}

}  // namespace
