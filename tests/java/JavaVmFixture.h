#pragma once
// One Java VM per test program: configured once with the bridge's jar and the test helper jar,
// created by the first test and never destroyed.

#include <gtest/gtest.h>

#include <mutex>

#include "platform/java/Env.h"
#include "platform/java/VmHost.h"

class JavaVmTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static std::once_flag once;
        std::call_once(once, [] {
            Java::VmHost::Configure({.classPath = std::string(TARMAC_JAVA_JAR) + ":" + JAVA_TEST_HELPER_JAR,
                                     .javaHome = {},
                                     .options = {"-Xmx128m", "-Xcheck:jni", "-XX:-UsePerfData"}});
        });
        ASSERT_NE(Java::Env::Current(), nullptr);
    }
};
