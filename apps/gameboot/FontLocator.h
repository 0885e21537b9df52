#pragma once
// FontLocator: finds, at run time, a font that draws Chinese text. It asks fontconfig for
// "WenQuanYi Micro Hei" (Debian fonts-wqy-microhei), then for any font covering Simplified
// Chinese, and checks that the answer really has the glyphs the boot screen needs; then it tries
// the files Debian's CJK font packages install. Nothing found is an error naming the package.
//
//   auto font = GameBoot::FontLocator::FindCjkFont();
//   if (!font) throw GameBoot::WindowUnavailable(GameBoot::FontLocator::MissingFontMessage());

#include <optional>
#include <string>

namespace GameBoot {

struct FontFile {
    std::string path;
    int index = 0;  // the face inside a collection (.ttc)
};

class FontLocator final {
public:
    FontLocator() = delete;

    static constexpr const char* Family = "WenQuanYi Micro Hei";
    static constexpr const char* DebianPackage = "fonts-wqy-microhei";

    static std::optional<FontFile> FindCjkFont();
    // "no font for Chinese text was found: install the Debian package fonts-wqy-microhei ..."
    static std::string MissingFontMessage();
};

}  // namespace GameBoot
