/*
 * Checks how a policy file fetched over HTTP is merged into the built-in configuration record. A
 * typical test installs a record, tells a loopback server what to answer, runs the fetch routine
 * to its end, and then looks at the record, the last error, the applied flag and the log. The
 * record and its status are static, so the record has to be installed before the fetch. Failed,
 * empty and oversized responses give an information line, a body that does not parse gives a
 * warning, and a JSON null gives no line at all.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/LoopbackServer.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/ResourceServerConfig.h"
#include "tests/support/ProcessMemory.h"

namespace {

using Engine::LogLevel;
using Game::AOT::ResourceServerConfig;
using Game::AOT::ResourceServerConfigData;

// The test framework builds a new fixture for each test, so the server's hit count starts afresh
// and belongs to that test alone.
class RemoteConfigTest : public UpdateTest::UpdateTestBase {
protected:
    // A built-in policy that points at the loopback server and has values the remote file may
    // replace.
    void UseBuiltin(bool forceUpdate = true, bool allowOverride = true) {
        ResourceServerConfigData record;
        // Two slashes are added on purpose. The fetch must still ask for the root plus
        // "/app_config.json", which the exact addresses in the expected messages confirm.
        record.cdnUrls = {server.Root() + "//"};
        record.minAppVersion = "1.0";
        record.forceUpdate = forceUpdate;
        record.updateNotice = "built-in notice";
        record.appStoreUrl = "https://store/built-in";
        record.allowRemoteOverride = allowOverride;
        ResourceServerConfig::ResetForTests(record);
    }
    // Relies on the record's default remote file name, which UseBuiltin leaves untouched.
    std::string Address() const { return server.Root() + "/app_config.json"; }
    std::string UnavailableLine() const {
        return "[ResourceServerConfig] 远端策略配置不可用（" + Address() + "），沿用包内值。";
    }

    TestSupport::LoopbackServer server;
};

// An HTTP error counts as unavailable even though the response has a body.
TEST_F(RemoteConfigTest, NotFoundSetsLastErrorAndKeepsBuiltinValues) {
    UseBuiltin();
    server.Serve("/app_config.json", "missing", 404);
    ASSERT_TRUE(RunToEnd(ResourceServerConfig::FetchRemoteRoutine()));
    EXPECT_EQ(ResourceServerConfig::LastError(), "请求失败 " + Address() + " -> HTTP 404");
    EXPECT_TRUE(log->Has(LogLevel::Info, UnavailableLine()));
    EXPECT_FALSE(ResourceServerConfig::IsRemoteApplied());
    // A body that was applied without this member would have turned it off, so true also shows
    // that nothing was merged.
    EXPECT_TRUE(ResourceServerConfig::Current()->forceUpdate);
}

// An empty body with a success status is treated as unavailable, but it is not a request failure
// and so must not overwrite the last error. The test first creates a real earlier error in order
// to have something that could be overwritten.
TEST_F(RemoteConfigTest, EmptyBodyLogsTheSameLineAndLeavesLastError) {
    TestSupport::LoopbackServer emptyServer;
    emptyServer.Serve("/app_config.json", "");
    ResourceServerConfigData record;
    record.cdnUrls = {emptyServer.Root()};
    ResourceServerConfig::ResetForTests(record);
    // An earlier error: a launch file that does not parse leaves the record as it was.
    UpdateTest::TempDir packaged;
    UpdateTest::WriteFile(packaged.Path() / "GameConfig" / "ResourceServerConfig.json", "{ broken");
    Engine::Application::SetStreamingAssetsPath(packaged.Path().string());
    ASSERT_TRUE(RunToEnd(ResourceServerConfig::LoadBuiltinRoutine()));
    const std::string earlier = ResourceServerConfig::LastError();
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The parser's own words after the prefix are left open.
    ASSERT_EQ(earlier.rfind("包内配置解析失败: ", 0), 0u) << earlier;
    ASSERT_EQ(ResourceServerConfig::Current()->cdnUrls, record.cdnUrls);
    // Drops whatever loading the broken launch file logged, so the line found below comes from the
    // fetch.
    log->Clear();

    ASSERT_TRUE(RunToEnd(ResourceServerConfig::FetchRemoteRoutine()));
    // The request did reach the server, so the line below is caused by the empty body and not by a
    // failed connection.
    EXPECT_EQ(emptyServer.Hits(), 1);
    EXPECT_TRUE(log->Has(LogLevel::Info,
                         "[ResourceServerConfig] 远端策略配置不可用（" + emptyServer.Root() + "/app_config.json），沿用包内值。"));
    EXPECT_EQ(ResourceServerConfig::LastError(), earlier);
    EXPECT_FALSE(ResourceServerConfig::IsRemoteApplied());
}

// The body breaks off after a complete minAppVersion member. The value 9.0 must still not get
// through: a body is applied only once it parses as a whole.
TEST_F(RemoteConfigTest, MalformedBodyWarnsAndKeepsBuiltinValues) {
    UseBuiltin();
    server.Serve("/app_config.json", "{\"minAppVersion\": \"9.0\",");
    ASSERT_TRUE(RunToEnd(ResourceServerConfig::FetchRemoteRoutine()));
    const auto warnings = log->Messages(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("[ResourceServerConfig] 远端策略配置解析失败，沿用包内值: ", 0), 0u) << warnings[0];
    // Longer than the bare prefix, so a reason follows it.
    EXPECT_GT(warnings[0].size(), std::string("[ResourceServerConfig] 远端策略配置解析失败，沿用包内值: ").size());
    EXPECT_EQ(ResourceServerConfig::Current()->minAppVersion, "1.0");
    EXPECT_FALSE(ResourceServerConfig::IsRemoteApplied());
}

TEST_F(RemoteConfigTest, AppliesOnlyThePolicyValues) {
    UseBuiltin(/*forceUpdate=*/true);
    // Keeps the pointer from before the fetch. Code that took the record early has to see the
    // merged values through it, so the checks below read from this pointer.
    auto holder = ResourceServerConfig::Current();
    // forceUpdate left out: it becomes false. An empty minimum keeps the built-in one. Roots and
    // other members have no effect.
    server.Serve("/app_config.json",
                 R"({"minAppVersion": "", "updateNotice": "remote notice", "appStoreUrl": "",
                     "cdnUrls": ["http://elsewhere"], "emptyPackage": true, "allowRemoteOverride": false,
                     "remoteConfigFileName": "other.json", "channel": "x"})");
    ASSERT_TRUE(RunToEnd(ResourceServerConfig::FetchRemoteRoutine()));
    EXPECT_TRUE(ResourceServerConfig::IsRemoteApplied());
    EXPECT_EQ(holder.get(), ResourceServerConfig::Current().get()) << "the record changes in place";
    EXPECT_FALSE(holder->forceUpdate);
    EXPECT_EQ(holder->minAppVersion, "1.0");
    EXPECT_EQ(holder->updateNotice, "remote notice");
    EXPECT_EQ(holder->appStoreUrl, "https://store/built-in");
    // Both trailing slashes are still there: they are dealt with when the address is formed, not
    // by rewriting the record.
    EXPECT_EQ(holder->cdnUrls, std::vector<std::string>{server.Root() + "//"});
    EXPECT_FALSE(holder->emptyPackage);
    // The remote file says false, yet the built-in permission stands, so a remote file cannot
    // switch off later overrides.
    EXPECT_TRUE(holder->allowRemoteOverride);
    EXPECT_EQ(holder->remoteConfigFileName, "app_config.json");
    EXPECT_EQ(holder->channel, "");
    // The line reports the values after merging: 1.0 is the built-in minimum that was kept, not
    // the empty text that was sent.
    EXPECT_TRUE(log->Has(LogLevel::Info, "[ResourceServerConfig] 远端策略配置已生效。minAppVersion=1.0 forceUpdate=False"));
}

// The opposite direction to the test above: 1.0 is replaced by 3.1 and false by true.
TEST_F(RemoteConfigTest, RemoteMinimumAndForceApplied) {
    UseBuiltin(/*forceUpdate=*/false);
    server.Serve("/app_config.json", R"({"minAppVersion": "3.1", "forceUpdate": true})");
    ASSERT_TRUE(RunToEnd(ResourceServerConfig::FetchRemoteRoutine()));
    EXPECT_EQ(ResourceServerConfig::Current()->minAppVersion, "3.1");
    EXPECT_TRUE(ResourceServerConfig::Current()->forceUpdate);
    EXPECT_TRUE(log->Has(LogLevel::Info, "[ResourceServerConfig] 远端策略配置已生效。minAppVersion=3.1 forceUpdate=True"));
}

// The text null is valid JSON, so it causes no parse warning, but it holds no object to take
// values from.
TEST_F(RemoteConfigTest, NullBodyEndsSilently) {
    UseBuiltin();
    server.Serve("/app_config.json", "null");
    ASSERT_TRUE(RunToEnd(ResourceServerConfig::FetchRemoteRoutine()));
    EXPECT_FALSE(ResourceServerConfig::IsRemoteApplied());
    EXPECT_TRUE(log->Messages().empty());
}

TEST_F(RemoteConfigTest, SkippedWithoutRequest) {
    // A usable answer is ready, so a request sent by mistake would show up in the hit count and in
    // the applied flag.
    server.Serve("/app_config.json", R"({"forceUpdate": true})");
    // Override switched off.
    UseBuiltin(false, /*allowOverride=*/false);
    ASSERT_TRUE(RunToEnd(ResourceServerConfig::FetchRemoteRoutine()));
    // No CDN at all.
    ResourceServerConfig::ResetForTests(ResourceServerConfigData{});
    ASSERT_TRUE(RunToEnd(ResourceServerConfig::FetchRemoteRoutine()));
    EXPECT_EQ(server.Hits(), 0);
    EXPECT_FALSE(ResourceServerConfig::IsRemoteApplied());
    EXPECT_TRUE(log->Messages().empty());
}

TEST_F(RemoteConfigTest, UnreachableRootSetsLastError) {
    UseBuiltin();
    std::string deadRoot;
    {
        // The server lives only inside this block. Its root is copied out first, and afterwards
        // the address is well formed but has nothing listening on it.
        TestSupport::LoopbackServer gone;
        deadRoot = gone.Root();
    }
    ResourceServerConfigData record;
    record.cdnUrls = {deadRoot};
    ResourceServerConfig::ResetForTests(record);
    ASSERT_TRUE(RunToEnd(ResourceServerConfig::FetchRemoteRoutine()));
    // Only the start is compared, since the text of a connection failure depends on the platform.
    EXPECT_EQ(ResourceServerConfig::LastError().rfind("请求失败 " + deadRoot + "/app_config.json -> ", 0), 0u)
        << ResourceServerConfig::LastError();
    EXPECT_TRUE(log->Contains("远端策略配置不可用"));
}

}  // namespace

namespace {

}  // namespace

// An oversized or endless policy body is refused at the limit: the built-in values stay, with the
// usual lines, and the memory it took stays small.
TEST_F(RemoteConfigTest, OversizedAndEndlessBodiesAreRefusedAtTheLimit) {
    // The notice alone is twice the limit, 131072 characters, inside otherwise valid JSON. Only
    // its size can be the reason for refusing it.
    server.Serve("/app_config.json", "{\"forceUpdate\": false, \"updateNotice\": \"" +
                                         std::string(2 * ResourceServerConfig::MaxConfigFileBytes, 'n') + "\"}");
    // A chunked response announces no length, so the limit has to be enforced while data arrives.
    // The provider never signals the end; its first block, 18 + 65536 = 65554 bytes, is already
    // over 65536.
    server.Server().Get("/endless.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
            static const std::string block = "{\"updateNotice\": \"" + std::string(64 * 1024, 'e');
            return sink.write(block.data(), block.size());
        });
    });
    // The peak never goes down, so the difference taken after the loop covers both bodies and
    // cannot wrap below zero.
    const uint64_t peakBefore = TestSupport::PeakResidentBytes();
    for (const std::string file : {"app_config.json", "endless.json"}) {
        UseBuiltin();
        auto record = *ResourceServerConfig::Current();
        record.remoteConfigFileName = file;
        ResourceServerConfig::ResetForTests(record);
        log->Clear();
        ASSERT_TRUE(RunToEnd(ResourceServerConfig::FetchRemoteRoutine())) << file;
        const std::string address = server.Root() + "/" + file;
        EXPECT_EQ(ResourceServerConfig::LastError(),
                  "请求失败 " + address + " -> The response is larger than the limit of 65536 bytes.")
            << file;
        EXPECT_TRUE(log->Has(LogLevel::Info, "[ResourceServerConfig] 远端策略配置不可用（" + address + "），沿用包内值。"))
            << file;
        EXPECT_FALSE(ResourceServerConfig::IsRemoteApplied()) << file;
        // Neither body could leave this true if applied: the first sets it to false and the second
        // does not contain it.
        EXPECT_TRUE(ResourceServerConfig::Current()->forceUpdate) << file << ": the built-in value stays";
    }
    EXPECT_LT(TestSupport::PeakResidentBytes() - peakBefore, TestSupport::MemoryBound(uint64_t{16} << 20));
}
