/*
 * Checks parsing of whole documents: byte-order marks, invalid UTF-8, error positions, the kind of
 * the root, and how long parsed values stay valid. Values are read through Object() and compared
 * directly or by way of JsonConvert. The lifetime tests parse further documents on the same thread
 * while views into an earlier one are still in use.
 */
#include "platform/text/JsonDocument.h"

#include <gtest/gtest.h>

#include "platform/text/JsonConvert.h"
#include "platform/text/JsonError.h"

namespace {

using Text::JsonDocument;
using Text::JsonError;

TEST(JsonDocument, DropsByteOrderMarkAndKeepsDocumentOrderWithDuplicates) {
    const auto doc = JsonDocument::Parse(std::string("\xEF\xBB\xBF{\"b\":1,\"a\":2,\"b\":3}"));
    std::vector<std::pair<std::string, int64_t>> seen;
    // Iterating shows both entries named b, in source order; a lookup by key could not reveal the
    // duplicate.
    for (auto [key, value] : doc.Object()) seen.emplace_back(std::string(key), int64_t(value));
    const std::vector<std::pair<std::string, int64_t>> expected = {{"b", 1}, {"a", 2}, {"b", 3}};
    EXPECT_EQ(seen, expected);
}

TEST(JsonDocument, InvalidUtf8IsDecodedWithReplacementCharacters) {
    // The literal is split after \xFF because the letter b is a hex digit and would otherwise join
    // the escape.
    const auto doc = JsonDocument::Parse(std::string_view("{\"k\":\"a\xFF" "b\"}"));
    EXPECT_EQ(Text::JsonConvert::ToText(doc.Object()["k"].value()), "a\xEF\xBF\xBD" "b");
    // With false as the second argument the same kind of invalid byte is an error instead of being
    // replaced.
    EXPECT_THROW(JsonDocument::Parse(std::string_view("{\"k\":\"a\xFF\"}"), false), JsonError);
}

TEST(JsonDocument, ErrorsCarryTheLineAndColumnOfTheFault) {
    struct Case {
        const char* label;
        std::string text;
        int line;
        int column;
    };
    // Positions start at 1. In the Chinese case x is the eighth code point, though it is the
    // twelfth byte. The unclosed object has seven characters, so its fault is at column 8, just
    // past the end.
    const Case cases[] = {
        {"missing comma", "{\n  \"a\": 1\n  \"b\": 2\n}", 3, 3},
        {"bad literal", "{\"a\": tru}", 1, 7},
        {"column counts code points", "{\"中文\": x}", 1, 8},
        {"unclosed object", "{\"a\": 1", 1, 8},
        {"trailing text", "{} x", 1, 4},
        {"empty text", "", 1, 1},
    };
    for (const auto& c : cases) {
        try {
            (void)JsonDocument::Parse(c.text);
            // Without this, a text that parses without an error would pass the test unnoticed.
            ADD_FAILURE() << c.label << ": no error";
        } catch (const JsonError& e) {
            EXPECT_EQ(e.Line(), c.line) << c.label << ": " << e.what();
            EXPECT_EQ(e.Column(), c.column) << c.label << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("(line "), std::string::npos) << c.label;
        }
    }
}

TEST(JsonDocument, RootMustBeAnObjectWhenAskedForOne) {
    const auto doc = JsonDocument::Parse(std::string_view("[1,2]"));
    EXPECT_THROW((void)doc.Object(), JsonError);
}

TEST(JsonDocument, NestedDocumentsOnOneThreadStayValid) {
    const auto outer = JsonDocument::Parse(std::string_view(R"({"rows":[{"name":"outer"}]})"));
    // rows is a view into outer, so it must survive the parsing and release of the other documents
    // below.
    const auto rows = outer.Object()["rows"].get_array().value();
    {
        const auto inner = JsonDocument::Parse(std::string_view(R"({"name":"inner"})"));
        EXPECT_EQ(Text::JsonConvert::ToText(inner.Object()["name"].value()), "inner");
    }
    // Parsed after inner has ended, when its parser may be used again; outer is still alive and
    // must keep its own values.
    const auto again = JsonDocument::Parse(std::string_view(R"({"name":"reused"})"));
    EXPECT_EQ(Text::JsonConvert::ToText(rows.at(0)["name"].value()), "outer");
    EXPECT_EQ(Text::JsonConvert::ToText(again.Object()["name"].value()), "reused");
}

TEST(JsonDocument, ReleasingPooledParsersKeepsLiveDocumentsValid) {
    const auto doc = JsonDocument::Parse(std::string_view(R"({"k":"live"})"));
    // doc is still in use here, so dropping the pooled parsers must not take away the one behind
    // it.
    JsonDocument::ReleasePooledParsers();
    EXPECT_EQ(Text::JsonConvert::ToText(doc.Object()["k"].value()), "live");
    const auto next = JsonDocument::Parse(std::string_view(R"({"k":"next"})"));
    EXPECT_EQ(Text::JsonConvert::ToText(next.Object()["k"].value()), "next");
}

TEST(JsonDocument, PaddedStringsParseInPlace) {
    std::string text = R"({"a":[1,2,3]})";
    // simdjson may read up to SIMDJSON_PADDING bytes past the text, and the reserve gives the
    // string that room. The check below sees just the parsed result, not whether the text was
    // copied.
    text.reserve(text.size() + simdjson::SIMDJSON_PADDING + 1);
    const auto doc = JsonDocument::Parse(text);
    EXPECT_EQ(doc.Object()["a"].get_array().value().size(), 3u);
}

}  // namespace
