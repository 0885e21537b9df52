#include "platform/text/JsonString.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <string>

namespace {

using Text::JsonControlEscapes;

std::string Quoted(std::string_view text, JsonControlEscapes style = JsonControlEscapes::Short) {
    std::string out = "prefix:";
    Text::AppendJsonString(out, text, style);
    return out.substr(7);
}

// The bytes the preferences file (short forms) and the package manifest (\u0008, \u000c) wrote
// before they shared this writer: stored files and peers compare them byte for byte.
TEST(JsonString, WritesTheBytesBothWritersAlwaysWrote) {
    struct Case {
        const char* label;
        std::string in;
        std::string shortForms;
        std::string unicode;
    };
    const Case cases[] = {
        {"empty", "", R"("")", R"("")"},
        {"plain ASCII", "Hotfix.dll", R"("Hotfix.dll")", R"("Hotfix.dll")"},
        {"quote and backslash", R"(a"b\c)", R"("a\"b\\c")", R"("a\"b\\c")"},
        {"newline, return, tab", "\n\r\t", R"("\n\r\t")", R"("\n\r\t")"},
        {"backspace and form feed", "\b\f", R"("\b\f")", R"("\u0008\u000c")"},
        {"NUL and other controls in lower-case hex", std::string("\0\x01\x1b\x1f", 4),
         R"("\u0000\u0001\u001b\u001f")", R"("\u0000\u0001\u001b\u001f")"},
        {"space and DEL pass", " \x7f", "\" \x7f\"", "\" \x7f\""},
        {"UTF-8 passes", "资源\u00e9\U0001F600", "\"资源\u00e9\U0001F600\"", "\"资源\u00e9\U0001F600\""},
        {"invalid UTF-8 passes as it is", "a\xff\xc3(\x80", "\"a\xff\xc3(\x80\"", "\"a\xff\xc3(\x80\""},
        {"a slash is not escaped", "a/b", R"("a/b")", R"("a/b")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Quoted(c.in), c.shortForms) << c.label;
        EXPECT_EQ(Quoted(c.in, JsonControlEscapes::Unicode), c.unicode) << c.label;
    }
}

// Every byte but the invalid UTF-8 ones round-trips through a JSON reader in both styles.
TEST(JsonString, AReaderGetsEveryValidTextBack) {
    std::string text;
    for (int b = 0; b < 0x80; ++b) text += static_cast<char>(b);
    text += "资源下载完成\U0001F600";
    for (const auto style : {JsonControlEscapes::Short, JsonControlEscapes::Unicode}) {
        simdjson::dom::parser parser;
        std::string_view read;
        ASSERT_EQ(parser.parse(simdjson::padded_string(Quoted(text, style))).get_string().get(read), simdjson::SUCCESS);
        EXPECT_EQ(read, text);
    }
}

}  // namespace
