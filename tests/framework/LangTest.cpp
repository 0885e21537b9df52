#include "framework/Lang.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_map>

#include "Fixtures.h"
#include "framework/detail/LangReaders.h"
#include "platform/engine/Errors.h"
#include "platform/engine/TextResources.h"
#include "platform/text/Cp936.h"

namespace {

using Core::Lang;
using FrameworkTest::ReadFixture;

// UTF-8 text read as code page 936, the garbling the repair undoes.
std::string Garbled(const std::string& utf8) { return Text::Cp936::Decode(utf8); }

class LangTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Nothing on disk: tests that want files install them.
        resources.files.clear();
        Lang::Clear();
    }
    void TearDown() override { Lang::Clear(); }

    FrameworkTest::MemoryResources resources;
};

TEST_F(LangTest, GetResolvesStoredFallbackAndMissingKeys) {
    Lang::LoadFromText(
        "@hello\n你好\n@fmt\n第{0}层\n@broken\n{0 层\n@extra\n{1}\n@number\n{0:F2}|{0,7:N0}|{1:P0}\n@spec\n{0:D2}");
    EXPECT_EQ(Lang::Get(""), "");
    EXPECT_EQ(Lang::Get("@hello"), "你好");
    EXPECT_EQ(Lang::Get("@nowhere"), "@nowhere");
    EXPECT_EQ(Lang::Get("@fmt", 3), "第3层");
    EXPECT_EQ(Lang::Get("@broken", 3), "{0 层");           // unclosed brace: unformatted
    EXPECT_EQ(Lang::Get("@extra", 3), "{1}");              // index beyond the arguments
    EXPECT_EQ(Lang::Get("@number", 1234.5, 0.25), "1234.50|  1,235|25 %");
    EXPECT_EQ(Lang::Get("@spec", 2.5), "{0:D2}");          // D is for integers: unformatted
    EXPECT_EQ(Lang::Get("@spec", 2), "02");
    EXPECT_EQ(Lang::Get("@TOWER_CHANGEDLEVEL", 5), "5层");  // built-in fallback, formatted
    EXPECT_EQ(Lang::Get("@itemname_29005"), "收藏品5");
    EXPECT_EQ(Lang::Get("@nowhere {0}", "x"), "@nowhere x");  // the key itself is the format
}

TEST_F(LangTest, EveryFileShapeIsRead) {
    struct Case {
        const char* fixture;
        std::map<std::string, std::string> expected;  // "" expects the empty text
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"lang/line_list.txt", {{"@hello", "你好"}, {"@spaced", "[b]粗[/b]"}}, {"@dangling", "value of a blank key"}},
        {"lang/string_list.json", {{"@s1", "第一"}, {"@s3", "第三"}}, {"@s2", "orphan text"}},
        {"lang/entries.json", {{"@e1", "条目一"}, {"@e2", ""}, {"@e3", "[i]{0}[/i]"}}, {"no key"}},
        {"lang/values.json", {{"@v1", "值一"}, {"@v2", ""}, {"@v3", "12"}}, {"values"}},
        {"lang/flat.json", {{"@f1", "平一改"}, {"@f2", "平二"}}, {}},
        {"lang/broken_entries.json", {{"@b1", "他说\"你好\""}, {"@b2", "第二\n行"}, {"@b4", "四"}}, {"@b3"}},
        {"lang/broken_strings.json", {{"@t1", "一"}, {"@t2", "中文"}}, {}},
        {"lang/garbled.txt", {{"@g1", "中文测试"}, {"@g2", "中文测试"}}, {}},
    };
    for (const auto& c : cases) {
        Lang::LoadFromText(ReadFixture(c.fixture));
        for (const auto& [key, text] : c.expected) EXPECT_EQ(Lang::Get(key), text) << c.fixture << " " << key;
        for (const auto& key : c.absent) EXPECT_EQ(Lang::Get(key), key) << c.fixture << " " << key;
    }
}

TEST_F(LangTest, LineListPairsLinesAndSkipsBlankKeys) {
    Lang::LoadFromText("@a\n甲\n@c");
    EXPECT_EQ(Lang::Get("@a"), "甲");
    EXPECT_EQ(Lang::Get("@c"), "@c");
    Lang::LoadFromText("  \n orphan\n@b\n乙");
    EXPECT_EQ(Lang::Get("@b"), "乙");
    EXPECT_EQ(Lang::Get(" orphan"), " orphan");
    Lang::LoadFromText("\xEF\xBB\xBF{\"@bom\":\"有\"}");  // a byte-order mark does not hide the JSON
    EXPECT_EQ(Lang::Get("@bom"), "有");
    Lang::LoadFromText(" \r\n\t{\"@ws\":\"空白\"}");  // nor does leading white space
    EXPECT_EQ(Lang::Get("@ws"), "空白");
    Lang::LoadFromText("@bad\n\xFF\xFE文");  // invalid bytes are decoded as U+FFFD
    EXPECT_EQ(Lang::Get("@bad"), "\xEF\xBF\xBD\xEF\xBF\xBD文");
}

// Keys lose Unicode white space (full-width and no-break spaces too); values keep theirs.
TEST_F(LangTest, LineListKeysAreTrimmedOfUnicodeWhiteSpace) {
    Lang::LoadFromText("\u3000@wide\u3000\n\u3000值\n\u00A0\u2003\n orphan\n@nbsp\u00A0\r\n乙");
    EXPECT_EQ(Lang::Get("@wide"), "\u3000值");
    EXPECT_EQ(Lang::Get("@nbsp"), "乙");
    EXPECT_EQ(Lang::Get(" orphan"), " orphan");  // its key line was blank: skipped with it
    // After leading Unicode white space a "{" still marks JSON: the strict reader refuses the
    // full-width space, the loose reader finds the pair (a line list would find nothing).
    Lang::LoadFromText("\u3000{\n\"key\": \"@json\",\n\"value\": \"是\"\n}");
    EXPECT_EQ(Lang::Get("@json"), "是");
}

TEST_F(LangTest, BrokenJsonWithoutKeysFallsToTheLooseStringReader) {
    Lang::LoadFromText("{\"strings\":[{\"value\":\"@k\"}\n {\"value\":\"文本\"}]");
    EXPECT_EQ(Lang::Get("@k"), "文本");
}

TEST_F(LangTest, EnsureLoadedMergesTheFourFilesOnceInOrder) {
    for (const auto path : Lang::LanguageFiles) resources.files.erase(std::string(path));
    resources.files[std::string(Lang::LanguageFiles[0])] = R"({"entries":[{"key":"@one","value":"一"},{"key":"@shared","value":"第一"}]})";
    resources.files[std::string(Lang::LanguageFiles[1])] = "@shared\n第二\n";
    resources.files[std::string(Lang::LanguageFiles[2])] = R"({"values":{"@shared":"第三"}})";
    EXPECT_EQ(Lang::Get("@shared"), "第三");
    EXPECT_EQ(Lang::Get("@one"), "一");
    for (const auto path : Lang::LanguageFiles) EXPECT_EQ(resources.reads[std::string(path)], 1) << path;
    Lang::Clear();
    EXPECT_EQ(Lang::Get("@one"), "一");
    EXPECT_EQ(resources.reads[std::string(Lang::LanguageFiles[0])], 2);
    // LoadFromText marks the table loaded: the files are not read again.
    Lang::LoadFromText("@x\ny");
    EXPECT_EQ(Lang::Get("@one"), "@one");
    EXPECT_EQ(resources.reads[std::string(Lang::LanguageFiles[0])], 2);
}

TEST(LangDefaultStore, EnsureLoadedReadsTheEngineStoreThroughTheDefaultLoaders) {
    // No loader replaced here: the defaults read the engine's built-in store.
    Engine::TextResources::SetRoot(FrameworkTest::FixturePath("resources"));
    Lang::Clear();
    EXPECT_EQ(Lang::Get("@shared"), "第三");
    EXPECT_EQ(Lang::Get("@ui"), "界面");
    EXPECT_EQ(Lang::Get("@one"), "一号文件");
    EXPECT_EQ(Lang::Get("@TOWER_DAY1"), "覆盖");  // a loaded text wins over the built-in one
    EXPECT_EQ(Lang::Get("@TOWER_DAY2"), "星期二");
    Lang::Clear();
    Engine::TextResources::SetRoot("");
}

TEST_F(LangTest, InitLanguagePackageAcceptsEachPackageKind) {
    Lang::InitLanguagePackage(Core::Object(std::unordered_map<std::string, std::string>{{"@m", "<x>"}}));
    EXPECT_EQ(Lang::Get("@m"), "[x]");
    Lang::InitLanguagePackage(Core::Object(std::map<std::string, std::string>{{"@o", "有序"}}));
    EXPECT_EQ(Lang::Get("@m"), "@m");
    EXPECT_EQ(Lang::Get("@o"), "有序");
    Lang::InitLanguagePackage(Core::Object(std::make_shared<const Core::TextResource>(Core::TextResource{"r", "@r\n资源"})));
    EXPECT_EQ(Lang::Get("@r"), "资源");
    Lang::InitLanguagePackage(Core::Object(std::string("@s\n文本")));
    EXPECT_EQ(Lang::Get("@s"), "文本");
    Lang::InitLanguagePackage(Core::Object(42));  // no pairs in "int": the table is emptied
    EXPECT_EQ(Lang::Get("@s"), "@s");
    EXPECT_THROW(Lang::InitLanguagePackage(Core::Object()), Engine::ArgumentNullError);
    EXPECT_THROW(Lang::InitLanguagePackage(Core::Object(Core::TextResourcePtr())), Engine::ArgumentNullError);
}

// Values stored through the fast copy come out as NormalizeLanguageValue makes them, also where
// the copy takes its other paths: long values, a garbled tail, broken bytes next to brackets.
TEST_F(LangTest, StoredValuesAreNormalisedLikeNormalizeLanguageValue) {
    const std::string longClean = "这是一个足够长的句子，<color=red>危险</color>，还有更多的字";
    const std::string garbledTail = "一段很长的正常文字在前面，" + Garbled("中文测试");
    const std::unordered_map<std::string, std::string> values = {
        {"@long", longClean},
        {"@tail", garbledTail},
        {"@broken", "\xE4<b>"},
        {"@brokenBytes", "\xE4<b>\xE9"},
        {"@short", "<i>"},
        {"@escaped", "长文字里有一个转义\\n在这里，还有<b>"},
    };
    Lang::InitLanguagePackage(Core::Object(values));
    for (const auto& [key, value] : values) EXPECT_EQ(Lang::Get(key), Lang::NormalizeLanguageValue(value)) << key;
    // A byte that is no character does not hide the bracket after it.
    EXPECT_EQ(Lang::Get("@brokenBytes"), "\xE4[b]\xE9");
}

TEST(LangReaders, IsEscapedCountsBackslashes) {
    EXPECT_FALSE(Core::detail::IsEscaped("a\\\\\"", 3));   // two backslashes
    EXPECT_TRUE(Core::detail::IsEscaped("a\\\\\\\"", 4));  // three
    EXPECT_FALSE(Core::detail::IsEscaped("\"", 0));
}

TEST(LangReaders, UnescapeLooseJsonString) {
    struct Case {
        const char* in;
        std::string out;
    };
    const Case cases[] = {
        {"a\\nb", "a\nb"},           {"\\u4e2d", "中"},       {"\\uzz", "uzz"},
        {"\\u 4e2", "\xD3\xA2"},     {"end\\", "end\\"},      {"\\\"q\\\\\\/", "\"q\\/"},
        {"\\b\\f\\r\\t", "\b\f\r\t"}, {"\\ud83d\\ude00", "\xF0\x9F\x98\x80"}, {"plain", "plain"},
        {"\\x", "x"},
        // The hexadecimal parser's blanks are its own ASCII set, not Unicode white space.
        {"\\u\t4e2", "\xD3\xA2"},    {"\\u4e\xC2\xA0", "u4e\xC2\xA0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Core::detail::UnescapeLooseJsonString(c.in), c.out) << c.in;
}

TEST(LangReaders, ReadLooseJsonStringStopsAtTheLastUnescapedQuoteOfItsLine) {
    size_t next = 0;
    const std::string text = "say \"hi\" now\", next\nline";
    EXPECT_EQ(Core::detail::ReadLooseJsonString(text, 0, next), "say \"hi\" now");
    EXPECT_EQ(next, 13u);
    EXPECT_EQ(Core::detail::ReadLooseJsonString("no quote here", 3, next), "quote here");
    EXPECT_EQ(next, 13u);
    EXPECT_EQ(Core::detail::ReadLooseJsonString("ab\ncd\"", 0, next), "ab");
    EXPECT_EQ(next, 3u);
}

TEST(LangNormalise, ValuesAreUnescapedBracketedAndRepaired) {
    EXPECT_EQ(Lang::NormalizeLanguageValue(""), "");
    EXPECT_EQ(Lang::NormalizeLanguageValue("<color=red>危险</color>"), "[color=red]危险[/color]");
    EXPECT_EQ(Lang::NormalizeLanguageValue("a\\nb"), "a\nb");
    EXPECT_EQ(Lang::NormalizeLanguageValue(Garbled("中文测试")), "中文测试");
}

TEST(LangNormalise, RepairMojibakeOnlyWhenTheScoreDrops) {
    struct Case {
        const char* label;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"correct Chinese unchanged", "收藏品共鸣", "收藏品共鸣"},
        {"garbled even-length text restored", Garbled("中文测试"), "中文测试"},
        {"garbled longer text restored", Garbled("下一层尚未开放，请稍后再来吧"), "下一层尚未开放，请稍后再来吧"},
        {"odd-length text: the broken tail stays", Garbled("的。"), "的\xEF\xBF\xBD?"},
        {"a lone euro sign stays (repair would score the same)", "价格€5", "价格€5"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Lang::RepairMojibake(c.in), c.out) << c.label;
    EXPECT_EQ(Core::detail::MojibakeScore("锛鐨€\xEF\xBF\xBD\xEE\x9D\x90"), 5);
    EXPECT_EQ(Core::detail::MojibakeScore("干净的文本"), 0);
}

TEST(LangReplaceUncode, RegularExpressionEscapes) {
    struct Case {
        const char* in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},
        {"a\\tb\\n", "a\tb\n"},
        {"\\a\\b\\v\\f\\r\\e", "\x07\x08\x0B\x0C\x0D\x1B"},
        {"\\101\\x42\\u4e2d", "AB中"},
        {"\\cA\\cz", "\x01\x1A"},
        {"\\.\\[\\\\", ".[\\"},
        {"\\q", "\\q"},          // a backslash before another letter: unchanged
        {"end\\", "end\\"},      // lone trailing backslash: unchanged
        {"\\x4", "\\x4"},        // too few digits: unchanged
        {"\\u12", "\\u12"},
        {"\\8", "\\8"},
        {"\\中", "\\中"},        // a Han character is a word character
        {"\\。", "。"},
        {"\\ud83d\\ude00", "\xF0\x9F\x98\x80"},  // an escaped surrogate pair is one character
        {"\\1014", "A4"},                          // at most three octal digits
        {"\\c", "\\c"},                            // a control escape without its letter
    };
    for (const auto& c : cases) EXPECT_EQ(Lang::ReplaceUncode(c.in), c.out) << c.in;
}

}  // namespace
