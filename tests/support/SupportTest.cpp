// The shared test support itself: the happy-path rule, the bounded wait and the loopback server.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Time.h"
#include "tests/support/EngineTest.h"
#include "tests/support/HappyPathLog.h"
#include "tests/support/LoopbackServer.h"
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
    // Each row is a single log entry and the lines it should yield. The first row carries the word
    // "error" in its text but is logged as information, which shows that the level decides and not
    // the message. The last row holds a real line break, expected back as a backslash followed by
    // n.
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
        // The extra pattern is passed for each row, so it must excuse the ShaderPreload warning
        // and leave the ResourceUpdate one reported. Its ^ anchor works because the level word is
        // put in front of the message before the search.
        EXPECT_EQ(TestSupport::UnexpectedOnHappyPath(entries, {"^warning \\[ShaderPreload\\] 资源包里没有"}), c.unexpected)
            << c.label;
    }
    // The same rule over a log file's text; the last line may lack its line break.
    EXPECT_EQ(TestSupport::UnexpectedOnHappyPath("info a\nwarning b\nerror c\ninfo d\nwarning e"),
              (Strings{"warning b", "error c", "warning e"}));
}

TEST_F(SupportTest, StepUntilIsBoundedInTime) {
    // Frame counts below are taken relative to this value, so the test does not depend on where
    // the counter starts.
    const int64_t before = Engine::Time::FrameCount();
    EXPECT_TRUE(TestSupport::StepUntil([] { return true; }, 1));
    EXPECT_EQ(Engine::Time::FrameCount(), before) << "a condition that holds steps no frame";

    EXPECT_TRUE(TestSupport::StepUntil([&] { return Engine::Time::FrameCount() >= before + 3; }, 30));
    // Exactly three, because the condition is asked again after each single step and ends the wait
    // as soon as the third frame is counted.
    EXPECT_EQ(Engine::Time::FrameCount(), before + 3);

    EXPECT_FALSE(TestSupport::StepUntil([] { return false; }, 0.05)) << "the time runs out";
    EXPECT_GT(Engine::Time::FrameCount(), before + 3) << "frames went on until then";
}

// A server on another loopback address answers there, counts what Serve answers, and is gone (its
// port refuses connections) once destroyed.
TEST(LoopbackServerTest, ServesOnTheAddressAskedForUntilDestroyed) {
    std::string root;
    int port = 0;
    {
        // This route is set on the httplib server directly, so requests to it bypass the hit
        // counter.
        TestSupport::LoopbackServer server([](httplib::Server& s) {
            s.Get("/routed", [](const httplib::Request&, httplib::Response& res) { res.set_content("routed", "text/plain"); });
        }, {.address = "127.0.0.2"});
        // Added while the server thread already runs, which is why it comes before the client
        // sends its first request.
        server.Serve("/served", "{}", 201);
        // Root and port are copied out because they are needed after the block has destroyed the
        // server.
        root = server.Root();
        port = server.Port();
        EXPECT_EQ(root, "http://127.0.0.2:" + std::to_string(port));
        httplib::Client client("127.0.0.2", port);
        auto routed = client.Get("/routed");
        // A failed request gives an empty result, so the test has to stop here before the result
        // is dereferenced.
        ASSERT_TRUE(routed);
        EXPECT_EQ(routed->body, "routed");
        auto served = client.Get("/served");
        ASSERT_TRUE(served);
        EXPECT_EQ(served->status, 201);
        EXPECT_EQ(served->body, "{}");
        // Two requests were answered, but only the one to /served went through the handler that
        // counts.
        EXPECT_EQ(server.Hits(), 1);
    }
    // A new client makes a new connection, so the failure asserted below comes from the closed
    // port and not from an old connection's state.
    httplib::Client after("127.0.0.2", port);
    after.set_connection_timeout(5);
    EXPECT_FALSE(after.Get("/routed")) << "the server still answers on " << root;
}

TEST(LoopbackServerTest, RefusesAnAddressOffThisMachine) {
    try {
        TestSupport::LoopbackServer server({}, {.address = "0.0.0.0"});
        ADD_FAILURE() << "a server bound " << server.Root();
    } catch (const std::runtime_error& error) {
        // Looking for the address in the message tells this refusal from another runtime_error,
        // such as a server that did not start.
        EXPECT_NE(std::string(error.what()).find("0.0.0.0"), std::string::npos) << error.what();
    }
}

}  // namespace
