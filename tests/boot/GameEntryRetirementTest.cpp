// Retirement of the boot component once the login user interface is ready: the screen hides at
// the end of the frame of the first OnLoginUiReady, the component is destroyed at the end of the
// next, and later calls start nothing.

#include <gtest/gtest.h>

#include "boot/GameEntry.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/World.h"
#include "tests/boot/BootScreenFixture.h"
#include "tests/support/EngineTest.h"

namespace {

using BootTest::BootScreen;
using Game::AOT::GameEntry;

class GameEntryRetirementTest : public TestSupport::EngineTest {
protected:
    // Routines of the whole world: the boot component's retirement is the only one started here.
    static size_t Running() { return Engine::WorldAccess::RunningRoutineCount(); }
};

TEST_F(GameEntryRetirementTest, OnLoginUiReadyRetiresOnceHoweverOftenItIsCalled) {
    auto screen = BootScreen::Build();
    const size_t idle = Running();

    screen.entry->OnLoginUiReady();
    screen.entry->OnLoginUiReady();  // again in the same frame
    EXPECT_EQ(Running(), idle + 1) << "one retirement";
    EXPECT_TRUE(screen.ui->ActiveSelf()) << "nothing hides before the end of the frame";

    Engine::FrameLoop::Step();
    EXPECT_FALSE(screen.ui->ActiveSelf()) << "hidden at the end of the first frame";
    ASSERT_TRUE(screen.entry);
    screen.entry->OnLoginUiReady();  // again once the screen is hidden
    EXPECT_EQ(Running(), idle + 1) << "still one retirement";

    Engine::FrameLoop::Step();
    EXPECT_FALSE(screen.entry) << "destroyed at the end of the second frame";
    EXPECT_FALSE(GameEntry::Instance());
    Engine::FrameLoop::Step();
    EXPECT_EQ(Running(), idle);
}

}  // namespace
