// The shared test support itself: the happy-path rule and the bounded wait.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Time.h"
#include "tests/support/EngineTest.h"
#include "tests/support/HappyPathLog.h"
#include "tests/support/StepUntil.h"

namespace {

using Engine::LogLevel;
using Strings = std::vector<std::string>;

class SupportTest : public TestSupport::EngineTest {};

TEST_F(SupportTest, HappyPathRejectsErrorsAndUnexpectedWarnings) {
    struct Case {
        const char* label;
        LogLevel level;
        const char* message;
        Strings unexpected;
    };
    const Case cases[] = {
        {"information, whatever it says", LogLevel::Info, "error [X] 失败", {}},
        {"any error", LogLevel::Error, "[GameEntry] 热更初始化失败: x", {"error [GameEntry] 热更初始化失败: x"}},
        {"a warning nobody expects", LogLevel::Warning, "[ResourceUpdate] 下载失败(单文件)： a -> b",
         {"warning [ResourceUpdate] 下载失败(单文件)： a -> b"}},
        {"a warning the test expects", LogLevel::Warning, "[ShaderPreload] 资源包里没有 x", {}},
        {"line breaks as the log file writes them", LogLevel::Error, "two\nlines", {"error two\\nlines"}},
    };
    for (const Case& c : cases) {
        const std::vector<Engine::CaptureSink::Entry> entries = {{c.level, c.message}};
        EXPECT_EQ(TestSupport::UnexpectedOnHappyPath(entries, {"^warning \\[ShaderPreload\\] 资源包里没有"}), c.unexpected)
            << c.label;
    }
    // The same rule over a log file's text; the last line may lack its line break.
    EXPECT_EQ(TestSupport::UnexpectedOnHappyPath("info a\nwarning b\nerror c\ninfo d\nwarning e"),
              (Strings{"warning b", "error c", "warning e"}));
}

TEST_F(SupportTest, StepUntilIsBoundedInTime) {
    const int64_t before = Engine::Time::FrameCount();
    EXPECT_TRUE(TestSupport::StepUntil([] { return true; }, 1));
    EXPECT_EQ(Engine::Time::FrameCount(), before) << "a condition that holds steps no frame";

    EXPECT_TRUE(TestSupport::StepUntil([&] { return Engine::Time::FrameCount() >= before + 3; }, 30));
    EXPECT_EQ(Engine::Time::FrameCount(), before + 3);

    EXPECT_FALSE(TestSupport::StepUntil([] { return false; }, 0.05)) << "the time runs out";
    EXPECT_GT(Engine::Time::FrameCount(), before + 3) << "frames went on until then";
}

}  // namespace
