/*
 * Checks how parsed JSON values turn into integers, floating-point numbers, booleans and text. A
 * case's JSON fragment is wrapped by Doc as the member v of a small object, Token takes that
 * member out, and the conversion under test gets it. Values that cannot be converted must raise
 * JsonError.
 */
#include "platform/text/JsonConvert.h"

#include <gtest/gtest.h>

#include "platform/text/JsonDocument.h"
#include "platform/text/JsonError.h"

namespace {

using Text::JsonConvert;

// The element is a view into the document's storage, so doc must stay alive for as long as the
// result is read.
simdjson::dom::element Token(const Text::JsonDocument& doc) { return doc.Object()["v"].value(); }

Text::JsonDocument Doc(const std::string& value) { return Text::JsonDocument::Parse("{\"v\":" + value + "}"); }

TEST(JsonConvert, IntegersFromEveryKind) {
    struct Case {
        const char* json;
        int64_t expected;
    };
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Strings may carry blanks around
    // the number and one leading plus sign.
    const Case cases[] = {{"3", 3}, {"-3", -3}, {"3.0", 3}, {"2.5", 2}, {"3.5", 4}, {"\" 12 \"", 12},
                          {"\"\\t12\\r\\n\"", 12}, {"true", 1}, {"false", 0}, {"null", 0}, {"\"+7\"", 7}};
    for (const auto& c : cases) {
        const auto doc = Doc(c.json);
        EXPECT_EQ(JsonConvert::ToInt64(Token(doc)), c.expected) << c.json;
        EXPECT_EQ(JsonConvert::ToInt32(Token(doc)), c.expected) << c.json;
    }
}

TEST(JsonConvert, UnconvertibleOrOutOfRangeValuesThrow) {
    // Blanks beyond the number parser's own (space, tab, CR, LF) make no number.
    const char* int32Bad[] = {"2147483648", "\"abc\"", "[1]", "{}", "1e300", "\"\"", "\"12\u3000\"", "\"\u00A012\"",
                             // One sign only: "+" then "-" is no number.
                             "\"+-5\"", "\"++5\"", "\"+\""};
    for (const char* json : int32Bad) {
        const auto doc = Doc(json);
        EXPECT_THROW(JsonConvert::ToInt32(Token(doc)), Text::JsonError) << json;
    }
    // This is the largest unsigned 64-bit value, so it fits ToUInt64 but lies beyond the int64
    // range.
    const auto big = Doc("18446744073709551615");
    EXPECT_THROW(JsonConvert::ToInt64(Token(big)), Text::JsonError);
    EXPECT_EQ(JsonConvert::ToUInt64(Token(big)), 18446744073709551615ull);
    for (const char* json : {"\"+-1.5\"", "\"++1.5\""}) {
        const auto doc = Doc(json);
        EXPECT_THROW(JsonConvert::ToDouble(Token(doc)), Text::JsonError) << json;
    }
    const auto word = Doc("\"yes\"");
    EXPECT_THROW(JsonConvert::ToBool(Token(word)), Text::JsonError);
}

TEST(JsonConvert, TextFormOfTokens) {
    struct Case {
        const char* json;
        const char* text;
    };
    // A null becomes empty text, and an array is written back as compact JSON, which drops the
    // blank after the comma.
    const Case cases[] = {{"\"中文\"", "中文"}, {"12", "12"}, {"0.5", "0.5"}, {"true", "true"},
                          {"null", ""}, {"[1, 2]", "[1,2]"}};
    for (const auto& c : cases) {
        const auto doc = Doc(c.json);
        EXPECT_EQ(JsonConvert::ToText(Token(doc)), c.text) << c.json;
    }
}

TEST(JsonConvert, FloatsAndBooleans) {
    // The temporary document lives until the end of the full expression, so the token is still
    // valid during the conversion.
    EXPECT_FLOAT_EQ(JsonConvert::ToFloat(Token(Doc("0.25"))), 0.25f);
    EXPECT_DOUBLE_EQ(JsonConvert::ToDouble(Token(Doc("\"1.5\""))), 1.5);
    EXPECT_DOUBLE_EQ(JsonConvert::ToDouble(Token(Doc("7"))), 7.0);
    EXPECT_TRUE(JsonConvert::ToBool(Token(Doc("\"TRUE\""))));
    EXPECT_TRUE(JsonConvert::ToBool(Token(Doc("2"))));
    EXPECT_FALSE(JsonConvert::ToBool(Token(Doc("null"))));
}

}  // namespace
