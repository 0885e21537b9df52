/*
 * Two table-driven tests pin how dotted version strings are ordered and how that order decides
 * whether the app is older than the launch policy allows. The first hands each pair straight to
 * CompareVersion; the second installs an app version and a policy record before it calls
 * IsAppVersionTooLow. Each row carries a label that is printed on failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Application.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/ResourceServerConfig.h"

namespace {

using Game::AOT::ResourceServerConfig;

class VersionTest : public UpdateTest::UpdateTestBase {};

TEST_F(VersionTest, CompareVersionTable) {
    struct Case {
        const char* label;
        std::string left;
        std::string right;
        int expected;
    };
    // The rows fix the parsing rules. A segment is its leading run of digits, so "2a" reads as 2
    // and "v2" as 0; a missing segment counts as 0, and so does a number above 2147483647. Only a
    // wholly empty string sorts below "0".
    const Case cases[] = {
        {"identical", "1.2.3", "1.2.3", 0},
        {"trailing zero segment", "1.2", "1.2.0", 0},
        {"two trailing zero segments", "1.2", "1.2.0.0", 0},
        {"numeric not lexical", "1.10", "1.9", 1},
        {"first segment decides", "2", "1.99.99", 1},
        {"lower", "1.9", "1.10", -1},
        {"text after digits", "1.2a", "1.2", 0},
        {"suffix after dash", "1.2-beta", "1.2", 0},
        {"space and rc", "1.2 rc", "1.2", 0},
        {"leading v counts as 0", "v2.0", "1.0", -1},
        {"leading space counts as 0", " 2.0", "1.0", -1},
        {"leading zeros", "1.007", "1.7", 0},
        {"segment above int32 is 0", "1.2147483648", "1.0", 0},
        {"int32 max is kept", "1.2147483647", "1.2147483646", 1},
        {"very long digit run is 0", "1.99999999999999999999999", "1", 0},
        {"doubled dot lower", "1..2", "1.1.2", -1},
        {"doubled dot equals zero segment", "1..2", "1.0.2", 0},
        {"trailing dot", "1.", "1", 0},
        {"different strings equal", "1.0", "1", 0},
        {"both empty", "", "", 0},
        {"empty left", "", "0", -1},
        {"empty right", "0", "", 1},
        {"empty left against anything", "", "0.0.0", -1},
        {"sign is not a digit", "+3", "1", -1},
        {"minus is not a digit", "-3", "0", 0},
        {"only dots", "...", "0", 0},
        {"non-ascii digit", "1.\xEF\xBC\x93", "1.0", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResourceServerConfig::CompareVersion(c.left, c.right), c.expected) << c.label;
        // Swapping the arguments must flip the sign: "1.10" against "1.9" gives 1, the reverse
        // gives -1.
        EXPECT_EQ(ResourceServerConfig::CompareVersion(c.right, c.left), c.left == c.right ? 0 : -c.expected)
            << c.label << " (swapped)";
    }
}

TEST_F(VersionTest, AppVersionTooLow) {
    struct Case {
        const char* label;
        std::string app;
        std::string minimum;
        bool tooLow;
    };
    const Case cases[] = {
        {"no minimum", "0.1", "", false},
        {"empty app version against a minimum", "", "1.0", true},
        {"equal", "1.2.0", "1.2", false},
        {"lower", "1.1.9", "1.2", true},
        {"higher", "1.10", "1.9", false},
    };
    for (const auto& c : cases) {
        Engine::Application::SetVersion(c.app);
        Game::AOT::ResourceServerConfigData record;
        record.minAppVersion = c.minimum;
        Game::AOT::ResourceServerConfig::ResetForTests(record);
        // The stale start value proves that the out parameter is overwritten in every row, also
        // with an empty minimum.
        std::string minVersion = "stale";
        EXPECT_EQ(ResourceServerConfig::IsAppVersionTooLow(minVersion), c.tooLow) << c.label;
        EXPECT_EQ(minVersion, c.minimum) << c.label;
    }
}

}  // namespace
