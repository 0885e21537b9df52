#include <gtest/gtest.h>

#include "platform/engine/Errors.h"
#include "platform/java/Env.h"
#include "platform/java/GlobalRef.h"
#include "platform/java/JavaClass.h"
#include "platform/java/MethodCall.h"
#include "platform/java/VmHost.h"
#include "platform/java/VmUnavailableError.h"

namespace {

// Runs first: nothing configured yet, so no VM is even tried.
TEST(NoJavaVm, AnUnconfiguredBridgeMakesNoVm) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Java::Env::Current();
            FAIL() << "no exception";
        } catch (const Java::VmUnavailableError& e) {
            EXPECT_EQ(e.Message(),
                      "Java VM unavailable: none was set (VmHost::SetJavaVM) or configured (VmHost::Configure)");
        }
    }
    EXPECT_FALSE(Java::VmHost::IsAvailable());
}

// This program never gets a VM: the JDK folder it is given does not exist.
TEST(NoJavaVm, EveryBridgeCallFailsWithTheReason) {
    Java::VmHost::Configure({.classPath = "", .javaHome = "/nonexistent-jdk", .options = {}});
    EXPECT_FALSE(Java::VmHost::IsAvailable());
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        try {
            Java::Env::Current();
            FAIL() << "no exception";
        } catch (const Java::VmUnavailableError& e) {
            EXPECT_EQ(e.Message().rfind("Java VM unavailable: cannot open /nonexistent-jdk/lib/server/libjvm.so", 0), 0u)
                << e.Message();
        }
    }
    EXPECT_THROW(Java::JavaClass::Open("java.lang.String"), Java::VmUnavailableError);
    EXPECT_THROW(Java::MethodCall::CallVoid(reinterpret_cast<jobject>(0x10), "x", {}), Java::VmUnavailableError);
    Java::GlobalRef empty;
    EXPECT_NO_THROW(empty.Reset());
}

// With a real JDK but an option the VM refuses, creation fails with the VM's own code.
TEST(NoJavaVm, ARefusedVmOptionIsReportedWithTheVmsCode) {
    Java::VmHost::Configure({.classPath = "", .javaHome = {}, .options = {"-Xno-such-option"}});
    try {
        Java::VmHost::Get();
        FAIL() << "no exception";
    } catch (const Java::VmUnavailableError& e) {
        EXPECT_EQ(e.Message().rfind("Java VM unavailable: JNI_CreateJavaVM failed with code ", 0), 0u) << e.Message();
    }
    EXPECT_FALSE(Java::VmHost::IsAvailable());  // remembered, not retried
}

}  // namespace
