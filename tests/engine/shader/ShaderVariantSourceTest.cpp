// The variant text of a stage: where the defines go, the line numbering that keeps the driver's
// log pointing at the author's lines, and which keywords are names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Errors.h"
#include "platform/engine/ShaderVariantSource.h"

using Engine::ShaderVariantSource;

// Feeds literal sources and keywords to ShaderVariantSource and compares the whole result, so a
// changed newline or line number fails. Build puts one #define per keyword after a leading version
// line, or at the very top if there is none, then a #line giving the next source line its old
// number. IsKeyword decides which names are accepted, and KeywordSet sorts names and drops
// repeats. Build and KeywordSet both raise ArgumentError on a name that does not qualify.
TEST(ShaderVariantSourceTest, DefinesGoAfterTheLeadingVersionLine) {
    const std::vector<std::string> ab = {"A", "B"};
    struct Case {
        const char* label;
        std::string source;
        std::vector<std::string> keywords;
        std::string expected;
    } cases[] = {
        {"version first", "#version 300 es\nvoid main() {}\n", ab,
         "#version 300 es\n#define A\n#define B\n#line 2\nvoid main() {}\n"},
        {"comments and blank lines first", "// lit\n\n/* two\n lines */ #version 300 es\nx;\n", {"A"},
         "// lit\n\n/* two\n lines */ #version 300 es\n#define A\n#line 5\nx;\n"},
        {"spaces inside the directive", "  #  version 300 es\nx;\n", {"A"}, "  #  version 300 es\n#define A\n#line 2\nx;\n"},
        {"CRLF line ends", "#version 300 es\r\nx;\r\n", {"A"}, "#version 300 es\r\n#define A\n#line 2\nx;\r\n"},
        {"version line ends the file", "#version 300 es", {"A"}, "#version 300 es\n#define A\n#line 2\n"},
        {"no version (GLSL ES 1.00)", "void main() {}\n", {"A"}, "#define A\n#line 1\nvoid main() {}\n"},
        {"a longer word is no version", "#versions 300\nx;\n", {"A"}, "#define A\n#line 1\n#versions 300\nx;\n"},
        {"version after code is not leading", "int a;\n#version 300 es\n", {"A"},
         "#define A\n#line 1\nint a;\n#version 300 es\n"},
        {"unclosed comment", "/* #version 300 es\n", {"A"}, "#define A\n#line 1\n/* #version 300 es\n"},
        {"no keywords: unchanged", "#version 300 es\nx;\n", {}, "#version 300 es\nx;\n"},
        {"empty source", "", {"A"}, "#define A\n#line 1\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShaderVariantSource::Build(c.source, c.keywords), c.expected) << c.label;
}

TEST(ShaderVariantSourceTest, KeywordsAreGlslNames) {
    struct Case {
        const char* label;
        // The length limit is tested on both sides: 64 characters pass, 65 fail.
        std::string keyword;
        bool valid;
    } cases[] = {
        {"upper case with underscore", "FOG_ON", true},
        {"leading underscore and digit", "_x1", true},
        {"64 characters", std::string(64, 'K'), true},
        {"empty", "", false},
        {"65 characters", std::string(65, 'K'), false},
        {"leading digit", "1A", false},
        {"space", "FOG ON", false},
        {"a directive smuggled in", "A\n#extension GL_X : enable", false},
        {"reserved GL_ prefix", "GL_FOG", false},
        {"reserved double underscore", "__FOG", false},
        {"non-ASCII", "N\xC3\x84", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ShaderVariantSource::IsKeyword(c.keyword), c.valid) << c.label;
}

TEST(ShaderVariantSourceTest, AKeywordSetHasOneSpelling) {
    // Order and repeats in the request make no difference, so equal sets of keywords compare equal
    // as vectors.
    EXPECT_EQ(ShaderVariantSource::KeywordSet({"FOG_ON", "A", "FOG_ON"}), (std::vector<std::string>{"A", "FOG_ON"}));
    EXPECT_EQ(ShaderVariantSource::KeywordSet({}), std::vector<std::string>{});
    EXPECT_THROW(ShaderVariantSource::KeywordSet({"A", "B C"}), Engine::ArgumentError);
    // A newline would end the #define and let the rest of the keyword become a directive of its
    // own, so Build has to check its keywords too.
    EXPECT_THROW(ShaderVariantSource::Build("#version 300 es\n", {"A\n#define B"}), Engine::ArgumentError);
}
