#pragma once
// ShaderVariantSource: the GLSL ES text of one variant of one stage. A variant is a shader's
// source plus a keyword set; each keyword becomes a "#define KEYWORD" line right after the
// source's "#version" line, and a "#line" directive after the defines keeps the driver's line
// numbers those of the source file, so an info log points at the line the author wrote.
//
//   #version 300 es            #version 300 es
//   precision ...       ->     #define FOG_ON
//                              #line 2
//                              precision ...
//
// Keywords must pass IsKeyword (a GLSL name); callers check them where they come from (the
// shader asset reader), so a keyword can never smuggle a directive of its own into the text.
// A source without a leading "#version" line (GLSL ES 1.00) gets the defines at its very top.
//
// Pure text work, no driver: any thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class ShaderVariantSource final {
public:
    ShaderVariantSource() = delete;

    static constexpr std::size_t MaxKeywordLength = 64;

    // A GLSL identifier of 1 to MaxKeywordLength characters ([A-Za-z_][A-Za-z0-9_]*) that does not
    // start with the reserved prefixes "GL_" or "__".
    static bool IsKeyword(std::string_view keyword);

    // `keywords` sorted and without repeats (the set's one spelling), so that one set always gives
    // one text. Throws ArgumentError naming the keyword when one is not IsKeyword.
    static std::vector<std::string> KeywordSet(std::vector<std::string> keywords);

    // `source` with the defines of `keywords` (each IsKeyword) inserted as above; unchanged when
    // `keywords` is empty.
    static std::string Build(std::string_view source, const std::vector<std::string>& keywords);
};

}  // namespace Engine
