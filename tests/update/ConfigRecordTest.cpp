/*
 * Checks the update settings from JSON text to the answers the rest of the program asks for.
 * ReadConfigRecord turns text into a plain record, NormalizeConfigRecord cleans that record in
 * place, and the static queries of ResourceServerConfig answer from whichever record was installed
 * last. The query tests skip the reader and install hand-built records through ResetForTests, so
 * each step is checked on its own. A last table, which needs no fixture, pins how a progress
 * percentage is rounded to text.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/text/JsonError.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/ByteText.h"
#include "update/ResourceServerConfig.h"
#include "update/detail/ConfigRecordReader.h"

namespace {

using Game::AOT::ResourceServerConfig;
using Game::AOT::ResourceServerConfigData;
using Game::AOT::detail::ReadConfigRecord;

class ConfigRecordTest : public UpdateTest::UpdateTestBase {};

// The defaults matter because the reader leaves them in place for members that are absent or null.
// Two are not the zero value of their type: remote override starts allowed, and the remote file
// name is already filled in.
TEST_F(ConfigRecordTest, NewRecordAndFreshState) {
    const ResourceServerConfigData record;
    EXPECT_TRUE(record.cdnUrls.empty());
    EXPECT_EQ(record.minAppVersion, "");
    EXPECT_FALSE(record.forceUpdate);
    EXPECT_EQ(record.updateNotice, "");
    EXPECT_EQ(record.appStoreUrl, "");
    EXPECT_FALSE(record.allowSkipResourceUpdate);
    EXPECT_FALSE(record.emptyPackage);
    EXPECT_TRUE(record.allowRemoteOverride);
    EXPECT_EQ(record.remoteConfigFileName, "app_config.json");
    EXPECT_EQ(record.channel, "");
    EXPECT_EQ(record.apiBaseUrl, "");

    // These queries read static state shared by the whole process, so the expectations hold only
    // if no record installed by an earlier test is still in force.
    EXPECT_FALSE(ResourceServerConfig::HasCdn());
    EXPECT_EQ(ResourceServerConfig::PrimaryCdnUrl(), "");
    EXPECT_FALSE(ResourceServerConfig::IsBuiltinLoaded());
    EXPECT_FALSE(ResourceServerConfig::IsRemoteApplied());
    EXPECT_EQ(ResourceServerConfig::LastError(), "");
    EXPECT_FALSE(ResourceServerConfig::IsBrokenEmptyPackage());
}

TEST_F(ConfigRecordTest, DerivedQueries) {
    struct Case {
        const char* label;
        std::vector<std::string> roots;
        bool emptyPackage;
        bool hasCdn;
        std::string primary;
        bool broken;
    };
    // The last row separates the two queries: "///" is not empty, so HasCdn is true, but stripping
    // the trailing slashes leaves nothing for PrimaryCdnUrl. Callers can therefore get an empty
    // URL even when a CDN is reported.
    const Case cases[] = {
        {"three trailing slashes", {"http://cdn.example///"}, false, true, "http://cdn.example", false},
        {"empty first root hides later ones", {"", "http://b"}, false, false, "", false},
        {"empty package without cdn", {}, true, false, "", true},
        {"empty package with cdn", {"http://a"}, true, true, "http://a", false},
        {"only slashes", {"///"}, false, true, "", false},
    };
    for (const auto& c : cases) {
        ResourceServerConfigData record;
        record.cdnUrls = c.roots;
        record.emptyPackage = c.emptyPackage;
        ResourceServerConfig::ResetForTests(record);
        EXPECT_EQ(ResourceServerConfig::HasCdn(), c.hasCdn) << c.label;
        EXPECT_EQ(ResourceServerConfig::PrimaryCdnUrl(), c.primary) << c.label;
        EXPECT_EQ(ResourceServerConfig::IsBrokenEmptyPackage(), c.broken) << c.label;
    }
}

// Reset installs another record and leaves the old one untouched, so code that took Current()
// earlier keeps reading consistent values, here "2.0", while new callers see the defaults.
TEST_F(ConfigRecordTest, ResetReplacesTheRecordButHoldersKeepTheirs) {
    ResourceServerConfigData record;
    record.minAppVersion = "2.0";
    ResourceServerConfig::ResetForTests(record);
    auto held = ResourceServerConfig::Current();
    ResourceServerConfig::Reset();
    EXPECT_EQ(held->minAppVersion, "2.0");
    EXPECT_EQ(ResourceServerConfig::Current()->minAppVersion, "");
    // The held record is still alive here, so its address cannot have been reused and different
    // pointers do mean different records.
    EXPECT_NE(held.get(), ResourceServerConfig::Current().get());
}

TEST_F(ConfigRecordTest, NormalizeCleansRoots) {
    ResourceServerConfigData raw;
    raw.cdnUrls = {"   ", "  http://cdn.example/game///  ", "", "http://b/"};
    raw.remoteConfigFileName = "";
    Game::AOT::detail::NormalizeConfigRecord(raw);
    EXPECT_EQ(raw.cdnUrls, (std::vector<std::string>{"http://cdn.example/game", "http://b"}));
    EXPECT_EQ(raw.remoteConfigFileName, "app_config.json");

    ResourceServerConfigData fullWidthBlank;
    fullWidthBlank.cdnUrls = {"\xE3\x80\x80", "\thttp://c/\n"};
    Game::AOT::detail::NormalizeConfigRecord(fullWidthBlank);
    EXPECT_EQ(fullWidthBlank.cdnUrls, std::vector<std::string>{"http://c"});
}

// These blanks take more than one byte in UTF-8, so a trim that tests single bytes for ASCII white
// space would leave them in the URL. Only the ends are trimmed; a no-break space inside the root
// is kept as part of it.
TEST_F(ConfigRecordTest, NormalizeTrimsUnicodeWhiteSpaceAroundRoots) {
    const struct {
        const char* label;
        std::string root;
        std::string kept;  // empty: dropped
    } cases[] = {
        {"no-break space after the root", "http://cdn.example/game/\u00A0", "http://cdn.example/game"},
        {"ideographic space after the root", "http://cdn.example/game\u3000", "http://cdn.example/game"},
        {"ideographic spaces around the root", "\u3000http://cdn.example/game/\u3000", "http://cdn.example/game"},
        {"em space and next line", "\u2003http://cdn.example/game\u0085", "http://cdn.example/game"},
        {"only Unicode white space", "\u00A0\u3000\u2003", ""},
        {"a no-break space inside stays", "http://cdn.example/my\u00A0game", "http://cdn.example/my\u00A0game"},
    };
    for (const auto& c : cases) {
        ResourceServerConfigData raw;
        raw.cdnUrls = {c.root};
        Game::AOT::detail::NormalizeConfigRecord(raw);
        EXPECT_EQ(raw.cdnUrls, c.kept.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.kept}) << c.label;
    }
}

// A null list entry becomes an empty string and keeps its place; dropping it is left to
// NormalizeConfigRecord. Unknown members are skipped, nested values included. "ForceUpdate": false
// stands after "forceUpdate": true, so a lookup that ignored case and let the last member win
// would turn the flag off.
TEST_F(ConfigRecordTest, ReaderMapsMembersByName) {
    const auto record = ReadConfigRecord(R"({
        "cdnUrls": ["http://a", null, "http://b"],
        "minAppVersion": "1.2", "forceUpdate": true, "updateNotice": "更新",
        "appStoreUrl": "market://details?id=x", "allowSkipResourceUpdate": true,
        "emptyPackage": true, "allowRemoteOverride": false, "remoteConfigFileName": "p.json",
        "channel": "cn", "apiBaseUrl": "https://api", "unknown": {"nested": [1, 2]},
        "ForceUpdate": false
    })");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->cdnUrls, (std::vector<std::string>{"http://a", "", "http://b"}));
    EXPECT_EQ(record->minAppVersion, "1.2");
    EXPECT_TRUE(record->forceUpdate) << "member names are case-sensitive";
    EXPECT_EQ(record->updateNotice, "更新");
    EXPECT_EQ(record->appStoreUrl, "market://details?id=x");
    EXPECT_TRUE(record->allowSkipResourceUpdate);
    EXPECT_TRUE(record->emptyPackage);
    EXPECT_FALSE(record->allowRemoteOverride);
    EXPECT_EQ(record->remoteConfigFileName, "p.json");
    EXPECT_EQ(record->channel, "cn");
    EXPECT_EQ(record->apiBaseUrl, "https://api");
}

// A leading UTF-8 byte order mark is accepted. A null member counts as absent, but a document that
// is just null yields no record at all, which is a different result from both a default record and
// an error.
TEST_F(ConfigRecordTest, ReaderAbsentAndNullMembersKeepDefaults) {
    const auto record = ReadConfigRecord("\xEF\xBB\xBF{\"forceUpdate\": null, \"cdnUrls\": null}");
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->cdnUrls.empty());
    EXPECT_FALSE(record->forceUpdate);
    EXPECT_TRUE(record->allowRemoteOverride);
    EXPECT_EQ(record->remoteConfigFileName, "app_config.json");
    EXPECT_FALSE(ReadConfigRecord("null").has_value());
}

TEST_F(ConfigRecordTest, ReaderRejectsMalformedText) {
    struct Case {
        const char* label;
        std::string text;
        std::string inMessage;
    };
    // An empty inMessage makes no demand on the wording, because searching for an empty string
    // succeeds at position 0. Rows of the wrong kind must name the offending member, so that
    // whoever edits the settings can find it.
    const Case cases[] = {
        {"truncated", "{\"cdnUrls\": [\"http://a\"", ""},
        {"not an object", "[1, 2]", "not an object"},
        {"list of the wrong kind", "{\"cdnUrls\": \"http://a\"}", "cdnUrls"},
        {"flag of the wrong kind", "{\"forceUpdate\": [true]}", "forceUpdate"},
        {"text of the wrong kind", "{\"minAppVersion\": {}}", "minAppVersion"},
        {"empty text", "", ""},
        {"garbage", "\x01\x02\xFF", ""},
    };
    for (const auto& c : cases) {
        try {
            (void)ReadConfigRecord(c.text);
            // Reached only when the reader returned normally, with or without a record. Only
            // JsonError is caught below, so an exception of another type also fails the test.
            ADD_FAILURE() << c.label << ": no error";
        } catch (const Text::JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << c.label << ": " << e.what();
            EXPECT_FALSE(std::string(e.what()).empty()) << c.label;
        }
    }
}

}  // namespace

namespace {

// The halves tell this rule from rounding to even, which would turn 0.5 into 0 and 2.5 into 2
// instead of 1 and 3. Small negatives must not print as "-0", and NaN and infinity become "0"
// because neither has an integer to show.
TEST(UpdateTextTest, PercentRoundsHalvesAwayFromZero) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},  {0.5f, "1"},   {1.5f, "2"},     {2.5f, "3"},          {49.5f, "50"},
        {99.99f, "100"}, {-0.0f, "0"}, {-0.4f, "0"}, {100.0f, "100"},
        {std::numeric_limits<float>::quiet_NaN(), "0"}, {std::numeric_limits<float>::infinity(), "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Game::AOT::ByteText::RoundHalfAway(c.value), c.text) << c.value;
}

}  // namespace
