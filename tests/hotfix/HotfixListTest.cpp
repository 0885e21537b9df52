// Parsing of the hot-update module list.

#include <gtest/gtest.h>

#include "hotfix/detail/HotfixList.h"

namespace {

using Game::AOT::detail::ParseHotfixList;
using Names = std::vector<std::string>;

// Names must come back in list order, since the vectors are compared element by element.
TEST(HotfixListTest, LineEndsBlankLinesAndSpacesAreIgnored) {
    struct Case {
        const char* label;
        std::string text;
        Names names;
    };
    // LF, CR LF and a lone CR each end a line, and blanks are cut only at the ends, so "  My
    // Module.so  " gives "My Module.so". A leading byte-order mark is dropped. Invalid UTF-8 does
    // not reject the line: in "a\xFF.so" the bad byte becomes EF BF BD, the replacement character
    // U+FFFD. A "#" has no special meaning and stays part of the name.
    const std::vector<Case> cases = {
        {"CR LF, trailing empty line, spaces", " Game.Framework.so \r\nGame.Hotfix.so\t\r\n\r\n", {"Game.Framework.so", "Game.Hotfix.so"}},
        {"LF", "a.so\nb.so\nc.so", {"a.so", "b.so", "c.so"}},
        {"CR alone", "a.so\rb.so\r", {"a.so", "b.so"}},
        {"mixed and doubled", "\n\na.so\r\r\n\n  b.so  \n", {"a.so", "b.so"}},
        {"inner spaces stay", "  My Module.so  \n", {"My Module.so"}},
        {"no comment syntax", "# not a comment\n", {"# not a comment"}},
        {"byte-order mark", "\xEF\xBB\xBFGame.Hotfix.so\n", {"Game.Hotfix.so"}},
        {"UTF-8 names", "\xE7\x83\xAD\xE6\x9B\xB4.so\n", {"\xE7\x83\xAD\xE6\x9B\xB4.so"}},
        {"invalid UTF-8", "a\xFF.so\n", {"a\xEF\xBF\xBD.so"}},
        {"no-break space after a name", "Game.Hotfix.so\u00A0\n", {"Game.Hotfix.so"}},
        {"ideographic space around a name", "\u3000Game.Hotfix.so\u3000\n", {"Game.Hotfix.so"}},
        {"next line and form feed", "\u0085a.so\f\n", {"a.so"}},
        {"only blank lines", "\r\n \r\n\t\n\u3000\u00A0\n\n", {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ParseHotfixList(c.text), c.names);
    }
}

}  // namespace
