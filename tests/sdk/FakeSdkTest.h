#pragma once
// Fixture of the suites that drive the adapter against the fake publisher SDK on a real Java VM:
// a fresh fake per test, and helpers that bring the SDK to a known phase.

#include <gtest/gtest.h>

#include "FakeSdk.h"
#include "SdkTestSupport.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Routine.h"
#include "sdk/SdkBridge.h"

class FakeSdkTest : public SdkTest {
protected:
    void SetUp() override {
        FakeSdk::EnsureVm();
        FakeSdk::Reset();
        SdkTest::SetUp();
    }
    void TearDown() override {
        FakeSdk::AwaitIdle();
        FakeSdk::Reset();
        SdkTest::TearDown();
    }

    // Lets the SDK's threads answer and the pump run, for a few rounds (protocol, then init).
    static void Settle() {
        for (int i = 0; i < 4; ++i) {
            FakeSdk::AwaitIdle();
            Engine::FrameLoop::Step();
        }
    }

    Engine::RoutineHandle StartUp(float limit = 30) {
        return Engine::StartRoutine(SDKModule::SdkBridge::InitializeRoutine(limit));
    }

    // A started, initialised SDK; the log is cleared.
    void Inited() {
        auto handle = StartUp();
        Settle();
        ASSERT_EQ(SDKModule::SdkBridge::State(), SDKModule::SdkPhase::Inited);
        ASSERT_FALSE(handle.IsRunning());
        log->Clear();
    }

    // Initialised and logged in; the log is cleared.
    void LoggedIn() {
        Inited();
        Engine::StartRoutine(SDKModule::SdkBridge::LoginRoutine(10, {}));
        Settle();
        ASSERT_EQ(SDKModule::SdkBridge::State(), SDKModule::SdkPhase::LoggedIn);
        log->Clear();
    }
};
