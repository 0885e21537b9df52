#pragma once
// Shared by the SDK tests: the engine/log reset base of tests/support with a manual clock and a
// clean bridge, and access to the bridge's subsystem-only operations.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine/Time.h"
#include "sdk/SdkBridge.h"
#include "tests/support/EngineTest.h"

namespace SDKModule {
struct SdkBridgeTestAccess {
    static void Enqueue(std::function<void()> action) { SdkBridge::Enqueue(std::move(action)); }
    static void MarkEnabled() { SdkBridge::MarkEnabled(); }
    static void MarkInited(bool ok) { SdkBridge::MarkInited(ok); }
    static void MarkLoggedIn(bool ok) { SdkBridge::MarkLoggedIn(ok); }
    static void MarkProtocol(bool agreed) { SdkBridge::MarkProtocol(agreed); }
    static void RaiseLoginEnd(bool ok, const std::string& uid, const std::string& token) {
        SdkBridge::RaiseLoginEnd(ok, uid, token);
    }
    static void RaiseUpRoleEnd(bool ok) { SdkBridge::RaiseUpRoleEnd(ok); }
};
}  // namespace SDKModule

class SdkTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Time::UseManualClock();
        SDKModule::SdkBridge::ResetStatic();
    }
    void TearDown() override {
        SDKModule::SdkBridge::ResetStatic();
        EngineTest::TearDown();
    }
};
