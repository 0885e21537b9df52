// The preferences file format on bytes: what is read, what is refused, and that writing and
// reading back changes nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/detail/PreferencesFile.h"

namespace {

using Engine::detail::PreferencesFile;

// Checks PreferencesFile as a pure conversion between a map of strings and JSON bytes, with no
// disk involved. Serialize writes one key per line in key order; Parse fills its output and
// returns true, or returns false with a reason and leaves the output alone. The round trip joins
// the two, while the other tests fix each side against literal bytes.
TEST(PreferencesFileTest, SerializeWritesTheDocumentedLayoutInKeyOrder) {
    EXPECT_EQ(PreferencesFile::Serialize({}), "{}\n");
    EXPECT_EQ(PreferencesFile::Serialize({{"b", "2"}, {"a", "say \"hi\"\\"}}),
              "{\n  \"a\": \"say \\\"hi\\\"\\\\\",\n  \"b\": \"2\"\n}\n");
}

TEST(PreferencesFileTest, EveryTextSurvivesARoundTrip) {
    // The explicit length 10 keeps the text behind the embedded NUL (3 + 1 + 6 bytes); without it
    // the string would stop at "nul".
    const std::vector<std::string> texts = {
        "",
        "plain",
        "quote \" backslash \\ slash /",
        "line\nbreak\r\ttab\b\f",
        std::string("nul\0inside", 10),
        "\x01\x1f\x7f",
        "\xE7\x89\x88\xE6\x9C\xAC 1.2.3 \xF0\x9F\x98\x80",  // CJK and an emoji
        "\xE2\x80\xA8 line separator",
    };
    PreferencesFile::Values values;
    // Each text goes into the key as well as the value, so the escaping of keys is covered too.
    for (size_t i = 0; i < texts.size(); ++i) values["key " + texts[i] + std::to_string(i)] = texts[i];
    PreferencesFile::Values read;
    std::string error;
    ASSERT_TRUE(PreferencesFile::Parse(PreferencesFile::Serialize(values), read, error)) << error;
    EXPECT_EQ(read, values);
}

TEST(PreferencesFileTest, ReadsBomDuplicatesAndForeignLayout) {
    PreferencesFile::Values read;
    std::string error;
    // The leading byte order mark is skipped, and of the two entries for "a" the later one wins.
    ASSERT_TRUE(PreferencesFile::Parse("\xEF\xBB\xBF{\"a\":\"1\",\"b\":\"x\",\"a\":\"2\"}", read, error)) << error;
    EXPECT_EQ(read, (PreferencesFile::Values{{"a", "2"}, {"b", "x"}}));
    ASSERT_TRUE(PreferencesFile::Parse(" { \"k\" : \"\\u00e9\\n\" } ", read, error)) << error;
    EXPECT_EQ(read, (PreferencesFile::Values{{"k", "\xC3\xA9\n"}}));
}

TEST(PreferencesFileTest, RefusesAnythingButAnObjectOfStrings) {
    struct Case {
        std::string bytes;
        std::string error;  // a part of the reported reason
    };
    // An empty expected reason matches whatever message is reported, because find("") succeeds at
    // 0; those rows still require a message that is not empty. The last row nests 100000 arrays,
    // which must come back as an ordinary refusal and not exhaust the stack.
    const std::vector<Case> cases = {
        {"", ""},
        {"   ", ""},
        {"not json", ""},
        {"[\"a\"]", "not a JSON object"},
        {"\"text\"", "not a JSON object"},
        {"{\"a\": 1}", "the value of 'a' is not a string"},
        {"{\"a\": \"1\", \"b\": null}", "the value of 'b' is not a string"},
        {"{\"a\": {\"b\": \"c\"}}", "the value of 'a' is not a string"},
        {"{\"a\": \"1\"", ""},
        {"{\"a\": \"\xff\"}", ""},
        {"{\"a\": \"1\"} trailing", ""},
        {std::string(100000, '['), ""},
    };
    for (const Case& c : cases) {
        // Cut to 40 bytes so that the row of 100000 brackets does not flood the failure output.
        SCOPED_TRACE(c.bytes.substr(0, 40));
        PreferencesFile::Values read{{"kept", "yes"}};
        std::string error;
        EXPECT_FALSE(PreferencesFile::Parse(c.bytes, read, error));
        EXPECT_NE(error, "");
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(read, (PreferencesFile::Values{{"kept", "yes"}})) << "a refused file must not change the values";
    }
}

}  // namespace
