#pragma once
// Shared by the SDK tests: a clean engine world with a manual clock and a capturing log, and
// access to the bridge's subsystem-only operations.

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "sdk/SdkBridge.h"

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

class SdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::World::Reset();
        Engine::Time::UseManualClock();
        log = std::make_shared<Engine::CaptureSink>();
        Engine::Log::SetSinks({log});
        SDKModule::SdkBridge::ResetStatic();
    }
    void TearDown() override {
        SDKModule::SdkBridge::ResetStatic();
        Engine::World::Reset();
        Engine::Log::SetSinks({std::make_shared<Engine::ConsoleSink>()});
    }
    std::shared_ptr<Engine::CaptureSink> log;
};
