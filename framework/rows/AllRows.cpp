/*
 * Gathers the descriptors of the listed row classes into one table and looks them up by class
 * name. The table is a static local of Types(), and Find() walks that same table, so listing and
 * lookup cannot disagree. No set-up call is needed, and callers receive pointers to const that
 * they do not own. Adding a row class takes an include, an entry in the list and a matching array
 * size.
 */
#include "framework/rows/AllRows.h"

#include <array>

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

namespace Core {

// Each call returns a view of the same pointers in the same order, so an index into the span keeps
// its meaning from one call to the next.
std::span<const RowType* const> AllRows::Types() {
    // Filled once, on the first call; if several threads arrive together, C++ lets one run the
    // initialiser while the others wait. The size is written by hand: 37 classes at global scope
    // and then 13 in BattleSystem make 50. One entry too many fails to compile, but one too few
    // compiles and leaves a null pointer at the end, which Find() would dereference.
    static const std::array<const RowType*, 50> types = {
        &Core::RowType::Of<AllianceDecisiveEffectConfig>(),
        &Core::RowType::Of<DrawCardPoolConfig>(),
        &Core::RowType::Of<DroneChipConfig>(),
        &Core::RowType::Of<DroneChipupgradeConfig>(),
        &Core::RowType::Of<DroneSuitConfig>(),
        &Core::RowType::Of<DuplicateConfig>(),
        &Core::RowType::Of<DuplicateGiftConfig>(),
        &Core::RowType::Of<DuplicateLevelAwardConfig>(),
        &Core::RowType::Of<EquipmentConfig>(),
        &Core::RowType::Of<EquipmentQualityConfig>(),
        &Core::RowType::Of<EquipmentSuitConfig>(),
        &Core::RowType::Of<EquipmentUpgradeConfig>(),
        &Core::RowType::Of<ExpBaseConfig>(),
        &Core::RowType::Of<FunctionOpenAventrueConfig>(),
        &Core::RowType::Of<FunctionOpenConfig>(),
        &Core::RowType::Of<GlobalConfig>(),
        &Core::RowType::Of<ItemConfig>(),
        &Core::RowType::Of<ItemIdentityConfig>(),
        &Core::RowType::Of<ItemRecoverConfig>(),
        &Core::RowType::Of<ItemResourceConfig>(),
        &Core::RowType::Of<ItemScoreConfig>(),
        &Core::RowType::Of<ItemVoucherConfig>(),
        &Core::RowType::Of<MainEnterBtnTemplateConfig>(),
        &Core::RowType::Of<PlayerCounterConfig>(),
        &Core::RowType::Of<RechargeDirectGiftEntryConfig>(),
        &Core::RowType::Of<RechargeEntryConfig>(),
        &Core::RowType::Of<RechargeExchangeConfig>(),
        &Core::RowType::Of<RescueAchieveConfig>(),
        &Core::RowType::Of<RescueAwardConfig>(),
        &Core::RowType::Of<RescueEffectConfig>(),
        &Core::RowType::Of<RescueStageConfig>(),
        &Core::RowType::Of<SkipGetWayConfig>(),
        &Core::RowType::Of<StoneConfig>(),
        &Core::RowType::Of<StoneDesConfig>(),
        &Core::RowType::Of<StoneRolledConfig>(),
        &Core::RowType::Of<TalentBaseConfig>(),
        &Core::RowType::Of<BattleSkillRougeConfig>(),
        &Core::RowType::Of<BattleSystem::BattleConstConfig>(),
        &Core::RowType::Of<BattleSystem::BattleDuplicateSceneConfig>(),
        &Core::RowType::Of<BattleSystem::BattleEffectConfig>(),
        &Core::RowType::Of<BattleSystem::BattleIntervalEffectConfig>(),
        &Core::RowType::Of<BattleSystem::BattleLevelConfig>(),
        &Core::RowType::Of<BattleSystem::BattleMapEventConfig>(),
        &Core::RowType::Of<BattleSystem::BattleModuleConfig>(),
        &Core::RowType::Of<BattleSystem::BattleRangeEffectConfig>(),
        &Core::RowType::Of<BattleSystem::BattleResonanceConfig>(),
        &Core::RowType::Of<BattleSystem::BattleResourcesConfig>(),
        &Core::RowType::Of<BattleSystem::BattleSceneBuffDropConfig>(),
        &Core::RowType::Of<BattleSystem::BattleSkillConfig>(),
        &Core::RowType::Of<BattleSystem::BattleSummonEffectConfig>(),
    };
    // The array converts to a span without copying. The span does not own the array, so without
    // `static` above it would dangle as soon as the function returned.
    return types;
}

// A linear scan comparing text, at most 50 comparisons, so code that needs one type often does
// better to keep the pointer. For example, "BattleConstConfig" matches at the 38th entry after 37
// misses, while "battleconstconfig" and "BattleSystem::BattleConstConfig" match nothing.
const RowType* AllRows::Find(std::string_view name) {
    // The first match wins. Names carry no namespace, so if two row classes in different
    // namespaces had the same short name, the later one could not be reached here.
    for (const RowType* type : Types())
        if (type->Name() == name) return type;
    // An unknown name is an ordinary result and raises no error, so callers must test for null
    // before using the descriptor.
    return nullptr;
}

}  // namespace Core
