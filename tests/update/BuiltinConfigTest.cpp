/*
 * Checks how the launch configuration inside the package is loaded, cleaned and reported, and how
 * it steers the fetch of the remote policy. A test supplies a launch file, runs the load and then
 * reads the shared state of ResourceServerConfig and the captured log. That state outlasts a load,
 * so loops over several files call Reset first, or one row's result could pass for the next one's.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/update/PackageFixture.h"
#include "update/ResourceServerConfig.h"

namespace {

using Engine::LogLevel;
using Game::AOT::ResourceServerConfig;

// The same warning is expected for a missing, an empty and an oversized file; text that was read
// but could not be parsed has its own message.
const char* kReadFailed =
    "[ResourceServerConfig] 包内配置读取失败（GameConfig/ResourceServerConfig.json），按单机模式处理（不做资源更新）。";
const char* kBrokenEmptyPackage =
    "[ResourceServerConfig] 包体形态与 CDN 配置矛盾：空包却未配 CDN，包内没有可加载的资源，启动必然失败。请重新出包（或在环境里补上 CDN 地址）。";

class BuiltinConfigTest : public UpdateTest::PackageTestBase {};

TEST_F(BuiltinConfigTest, MissingOrEmptyFileMeansOffline) {
    // No launch file has been supplied at this point, so this is the missing-file case.
    ASSERT_TRUE(RunToEnd(ResourceServerConfig::LoadBuiltinRoutine()));
    EXPECT_TRUE(log->Has(LogLevel::Warning, kReadFailed));
    EXPECT_FALSE(ResourceServerConfig::IsBuiltinLoaded());
    EXPECT_FALSE(ResourceServerConfig::HasCdn());
    EXPECT_EQ(ResourceServerConfig::PrimaryCdnUrl(), "");

    // The second load must log the warning again; the first one would otherwise satisfy the check.
    log->Clear();
    LoadLaunchFile("");
    EXPECT_TRUE(log->Has(LogLevel::Warning, kReadFailed));
    EXPECT_FALSE(ResourceServerConfig::IsBuiltinLoaded());
}

TEST_F(BuiltinConfigTest, UnreadableFileKeepsDefaults) {
    // The garbage row passes its length because its first byte is zero, which would end a plain C
    // string at once.
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"truncated", "{\"cdnUrls\": [\"http://a\""},
        {"garbage bytes", std::string("\x00\xFF\xFE{", 4)},
        {"array root", "[\"http://a\"]"},
        {"wrong member kind", "{\"emptyPackage\": {\"x\": 1}}"},
    };
    for (const auto& c : cases) {
        ResourceServerConfig::Reset();
        log->Clear();
        LoadLaunchFile(c.text);
        const std::string& error = ResourceServerConfig::LastError();
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix. The next check makes sure that a reason follows it.
        EXPECT_EQ(error.rfind("包内配置解析失败: ", 0), 0u) << c.label << ": " << error;
        EXPECT_GT(error.size(), std::string("包内配置解析失败: ").size()) << c.label;
        EXPECT_TRUE(log->Has(LogLevel::Warning, "[ResourceServerConfig] " + error)) << c.label;
        EXPECT_FALSE(ResourceServerConfig::IsBuiltinLoaded()) << c.label;
        // The truncated text already contains an address before it breaks off; nothing of it may
        // reach the current record.
        EXPECT_TRUE(ResourceServerConfig::Current()->cdnUrls.empty()) << c.label;
    }
}

// A launch file saved as UTF-16 is named as such, whatever its byte order and with or without a
// byte-order mark, instead of a parse error at line 1, column 1.
TEST_F(BuiltinConfigTest, Utf16LaunchFileIsNamedAsSuch) {
    const std::string json = "{\"cdnUrls\": [\"http://a\"]}";
    // Widens ASCII text to UTF-16 by adding a zero byte to each character: { becomes 7B 00 in
    // little-endian order and 00 7B in big-endian. Without a mark, the place of the zero bytes is
    // what tells the order.
    auto utf16 = [&json](bool little, bool mark) {
        std::string out = mark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
        for (char c : json) out += little ? std::string{c, '\0'} : std::string{'\0', c};
        return out;
    };
    const struct {
        const char* label;
        std::string text;
        const char* order;
    } cases[] = {
        {"little-endian with mark", utf16(true, true), "little-endian"},
        {"little-endian without mark", utf16(true, false), "little-endian"},
        {"big-endian with mark", utf16(false, true), "big-endian"},
        {"big-endian without mark", utf16(false, false), "big-endian"},
    };
    for (const auto& c : cases) {
        ResourceServerConfig::Reset();
        log->Clear();
        LoadLaunchFile(c.text);
        EXPECT_EQ(ResourceServerConfig::LastError(),
                  std::string("包内配置解析失败: The file is UTF-16 (") + c.order + ") text, not UTF-8: save it as UTF-8.")
            << c.label;
        EXPECT_FALSE(ResourceServerConfig::IsBuiltinLoaded()) << c.label;
    }
}

// A launch file far larger than any policy is not read into memory: the boot goes on offline,
// with a warning that names the limit.
TEST_F(BuiltinConfigTest, OversizedLaunchFileIsNotRead) {
    // The notice alone is as long as the limit, so the JSON around it takes the file over. The
    // text is valid JSON, which leaves its size as the reason for refusing it.
    LoadLaunchFile("{\"cdnUrls\": [\"http://a\"], \"updateNotice\": \"" +
                   std::string(ResourceServerConfig::MaxConfigFileBytes, 'x') + "\"}");
    EXPECT_TRUE(log->Has(LogLevel::Warning, kReadFailed));
    EXPECT_TRUE(log->Contains("limit of 65536 bytes")) << "the reason is said";
    EXPECT_FALSE(ResourceServerConfig::IsBuiltinLoaded());
}

TEST_F(BuiltinConfigTest, NullDocumentEndsSilently) {
    // A JSON null parses without error but holds no settings, so the load neither counts as done
    // nor warns.
    LoadLaunchFile("null");
    EXPECT_FALSE(ResourceServerConfig::IsBuiltinLoaded());
    EXPECT_TRUE(log->Messages().empty());
}

TEST_F(BuiltinConfigTest, LoadedFileIsCleanedAndLogged) {
    // Holding the old record keeps it alive during the load. Otherwise the new one might get the
    // same address, and the comparison of pointers below would prove nothing.
    auto before = ResourceServerConfig::Current();
    LoadLaunchFile(R"({"cdnUrls": ["  ", "  http://cdn.example/game///  ", ""], "minAppVersion": "1.2",
                      "forceUpdate": true, "remoteConfigFileName": "", "channel": "cn"})");
    EXPECT_TRUE(ResourceServerConfig::IsBuiltinLoaded());
    EXPECT_NE(before.get(), ResourceServerConfig::Current().get()) << "the load replaces the record";
    const auto current = ResourceServerConfig::Current();
    // Blank entries are dropped, and the remaining address loses its outer blanks and all its
    // trailing slashes.
    EXPECT_EQ(current->cdnUrls, std::vector<std::string>{"http://cdn.example/game"});
    // An empty name in the file does not stay empty but falls back to this default.
    EXPECT_EQ(current->remoteConfigFileName, "app_config.json");
    EXPECT_TRUE(current->allowRemoteOverride) << "absent members keep the new-record value";
    EXPECT_TRUE(log->Has(LogLevel::Info,
                         "[ResourceServerConfig] 包内配置已加载。cdn=http://cdn.example/game minAppVersion=1.2 forceUpdate=True "
                         "包体=整包(内置资源)"));
    EXPECT_FALSE(log->Contains("包体形态与 CDN 配置矛盾"));
}

TEST_F(BuiltinConfigTest, EmptyPackageWithoutCdnIsReported) {
    LoadLaunchFile(R"({"emptyPackage": true})");
    // The contradiction does not make the load fail: the record is in use, and the error is logged
    // in addition to the usual summary.
    EXPECT_TRUE(ResourceServerConfig::IsBuiltinLoaded());
    EXPECT_TRUE(ResourceServerConfig::IsBrokenEmptyPackage());
    EXPECT_TRUE(log->Has(LogLevel::Info,
                         "[ResourceServerConfig] 包内配置已加载。cdn=(未配置) minAppVersion=(未限制) forceUpdate=False "
                         "包体=空包(资源全在 CDN)"));
    EXPECT_TRUE(log->Has(LogLevel::Error, kBrokenEmptyPackage));
}

TEST_F(BuiltinConfigTest, RemoteFetchFollowsTheLaunchFile) {
    // The two files carry different minimum versions, so the value applied shows which one was
    // fetched.
    UpdateTest::WriteFile(Cdn() / "app_config.json", R"({"minAppVersion": "3.0"})");
    UpdateTest::WriteFile(Cdn() / "custom.json", R"({"minAppVersion": "4.0"})");
    StartCdn();
    struct Case {
        const char* label;
        std::string extra;
        bool fetched;
        std::string minimum;
    };
    const Case cases[] = {
        {"empty file name fetches app_config.json", R"("remoteConfigFileName": "")", true, "3.0"},
        {"override not mentioned: fetched", "", true, "3.0"},
        {"own file name", R"("remoteConfigFileName": "custom.json")", true, "4.0"},
        {"override off: no request", R"("allowRemoteOverride": false)", false, ""},
        {"file name climbing out of the root: no request", R"("remoteConfigFileName": "../secret.json")", false, ""},
        {"file name with a query: no request", R"("remoteConfigFileName": "app_config.json?x=1")", false, ""},
    };
    for (const auto& c : cases) {
        ResourceServerConfig::Reset();
        // The server's request list grows from row to row, so a row is judged by whether the count
        // rises above this starting value.
        const size_t requestsBefore = server->Requests().size();
        LoadLaunchFileWithCdn(c.extra);
        // The routine must run to its end even when it makes no request; a skipped fetch is not a
        // failure.
        ASSERT_TRUE(RunToEnd(ResourceServerConfig::FetchRemoteRoutine())) << c.label;
        EXPECT_EQ(server->Requests().size() > requestsBefore, c.fetched) << c.label;
        EXPECT_EQ(ResourceServerConfig::IsRemoteApplied(), c.fetched) << c.label;
        EXPECT_EQ(ResourceServerConfig::Current()->minAppVersion, c.minimum) << c.label;
    }
    // The log is not cleared between rows, so this counts over the whole loop: one entry for each
    // of the two rejected names, and none for the row that turns the override off.
    EXPECT_EQ(log->Count("[ResourceServerConfig] 远端策略文件名不合法，跳过远端策略: "), 2u);
}

}  // namespace
