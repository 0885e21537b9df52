#include "platform/engine/ShaderVariantSource.h"

#include <algorithm>
#include <optional>

#include "platform/engine/Errors.h"

namespace Engine {
namespace {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Where a leading "#version" line ends (just past its line break) and the number of the line
// after it. Only white space and comments may come before the directive, as in GLSL itself.
struct VersionLine {
    std::size_t end = 0;
    int nextLine = 1;
};

// Skips white space and comments from `i`, counting line breaks into `line`. npos when the text
// ends inside a block comment (the driver reports that; no directive can follow).
std::size_t SkipSpaceAndComments(std::string_view s, std::size_t i, int& line) {
    while (i < s.size()) {
        if (s[i] == '\n') {
            ++line;
            ++i;
        } else if (IsBlank(s[i])) {
            ++i;
        } else if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            if (i == std::string_view::npos) return s.size();
        } else if (s.compare(i, 2, "/*") == 0) {
            const auto close = s.find("*/", i + 2);
            if (close == std::string_view::npos) return std::string_view::npos;
            line += static_cast<int>(std::count(s.begin() + static_cast<std::ptrdiff_t>(i),
                                                s.begin() + static_cast<std::ptrdiff_t>(close), '\n'));
            i = close + 2;
        } else {
            break;
        }
    }
    return i;
}

std::optional<VersionLine> FindVersionLine(std::string_view s) {
    int line = 1;
    std::size_t i = SkipSpaceAndComments(s, 0, line);
    if (i == std::string_view::npos || i >= s.size() || s[i] != '#') return std::nullopt;
    ++i;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (s.compare(i, 7, "version") != 0) return std::nullopt;
    i += 7;
    if (i < s.size() && IsNameChar(s[i])) return std::nullopt;  // "#versions" is another word
    const auto lineBreak = s.find('\n', i);
    if (lineBreak == std::string_view::npos) return VersionLine{s.size(), line + 1};
    return VersionLine{lineBreak + 1, line + 1};
}

void RequireKeyword(const std::string& keyword) {
    if (!ShaderVariantSource::IsKeyword(keyword))
        throw ArgumentError("The shader keyword '" + keyword.substr(0, ShaderVariantSource::MaxKeywordLength) +
                                "' is not a GLSL name (letters, digits and _, not starting with GL_ or __).",
                            "keywords");
}

}  // namespace

bool ShaderVariantSource::IsKeyword(std::string_view keyword) {
    if (keyword.empty() || keyword.size() > MaxKeywordLength || !IsNameStart(keyword.front())) return false;
    if (keyword.starts_with("GL_") || keyword.starts_with("__")) return false;
    return std::all_of(keyword.begin(), keyword.end(), IsNameChar);
}

std::vector<std::string> ShaderVariantSource::KeywordSet(std::vector<std::string> keywords) {
    for (const auto& keyword : keywords) RequireKeyword(keyword);
    std::sort(keywords.begin(), keywords.end());
    keywords.erase(std::unique(keywords.begin(), keywords.end()), keywords.end());
    return keywords;
}

std::string ShaderVariantSource::Build(std::string_view source, const std::vector<std::string>& keywords) {
    if (keywords.empty()) return std::string(source);
    const auto version = FindVersionLine(source);
    const std::size_t head = version ? version->end : 0;
    std::string out;
    out.reserve(source.size() + keywords.size() * 24 + 16);
    out.append(source.substr(0, head));
    if (head > 0 && out.back() != '\n') out += '\n';  // a "#version" line that ends the file
    for (const auto& keyword : keywords) {
        RequireKeyword(keyword);
        out += "#define ";
        out += keyword;
        out += '\n';
    }
    // "#line N" numbers the next line N (GLSL ES 3.00), so the driver counts as the file does.
    out += "#line " + std::to_string(version ? version->nextLine : 1) + "\n";
    out.append(source.substr(head));
    return out;
}

}  // namespace Engine
