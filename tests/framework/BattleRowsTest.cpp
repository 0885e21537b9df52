// Built only when the fixed-point library is part of the build (BattleSceneEventInfo uses Fix64).
#include <gtest/gtest.h>

#include "framework/rows/BattleMapEventConfig.h"
#include "framework/rows/BattleSceneEventInfo.h"

namespace {

TEST(BattleRows, MapEventConstructorAndSceneEventInfo) {
    // The constructor arguments cover four of the fields; monsterGroup is not among them and stays
    // empty.
    const auto event = std::make_shared<const BattleSystem::BattleMapEventConfig>(
        42, 3, std::vector<std::vector<double>>{{1.0, 2.0}}, std::vector<double>{0.5});
    EXPECT_EQ(event->Id(), 42);
    EXPECT_EQ(event->eventType, 3);
    EXPECT_TRUE(event->monsterGroup.empty());
    EXPECT_EQ(event->randomMonsterGroup, (std::vector<std::vector<double>>{{1.0, 2.0}}));
    EXPECT_EQ(event->attrCoeff, std::vector<double>{0.5});

    BattleSystem::BattleSceneEventInfo info;
    EXPECT_EQ(info.UUID, 0u);
    EXPECT_EQ(info.eventConfig, nullptr);
    EXPECT_EQ(info.eventPoint, 0.0);
    EXPECT_EQ(info.triggerTime, BattleSystem::Fix64::Zero);
    // Non-default values in each field make it visible which of them Clear resets.
    info.UUID = 7;
    info.eventConfig = event;
    info.eventPoint = 1.5;
    info.triggerTime = BattleSystem::Fix64(2);
    // Clear drops the config pointer and leaves UUID, eventPoint and triggerTime as they were, so
    // a reused object needs those set again.
    info.Clear();
    EXPECT_EQ(info.eventConfig, nullptr);
    EXPECT_EQ(info.UUID, 7u);
    EXPECT_EQ(info.eventPoint, 1.5);
    EXPECT_EQ(info.triggerTime, BattleSystem::Fix64(2));
}

}  // namespace
