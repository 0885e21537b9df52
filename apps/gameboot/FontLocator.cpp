/*
 * Looks for a font file that can draw Chinese, first through fontconfig and then at fixed paths.
 * Fontconfig's best match may be a font that lacks what was asked for, so Match accepts it only
 * after checking its character set. The fixed paths are checked only for being regular files.
 */
#include "apps/gameboot/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <filesystem>
#include <memory>

namespace GameBoot {
namespace {

// Characters every boot screen shows ("资源更新", "正在"): a font without them draws boxes.
constexpr std::array<FcChar32, 4> NeededCharacters = {0x8D44, 0x6E90, 0x66F4, 0x6B63};

// Frees a pattern on every way out of Match, which owns two: the query and the font found.
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

bool CoversChinese(FcPattern* font) {
    // Points into the font's pattern, which keeps ownership, so it is not destroyed here.
    FcCharSet* characters = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch) return false;
    for (FcChar32 c : NeededCharacters)
        if (!FcCharSetHasChar(characters, c)) return false;
    return true;
}

// fontconfig's best match for `name`, when it covers Chinese.
std::optional<FontFile> Match(const char* name) {
    Pattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>(name)));
    if (!pattern) return std::nullopt;
    // The language joins the query, so that a missing family still leads towards a Chinese font.
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    // Fontconfig needs both substitutions done on the query before FcFontMatch.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern font(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8* file = nullptr;
    if (!font || FcPatternGetString(font.get(), FC_FILE, 0, &file) != FcResultMatch || !CoversChinese(font.get()))
        return std::nullopt;
    // Stays 0, the first face, when the pattern names no index.
    int index = 0;
    FcPatternGetInteger(font.get(), FC_INDEX, 0, &index);
    // `file` belongs to `font`, so the path is copied into the result before the pattern is freed.
    return FontFile{reinterpret_cast<const char*>(file), index};
}

}  // namespace

std::optional<FontFile> FontLocator::FindCjkFont() {
    if (FcInit()) {
        // The second name gives a language and no family, so a font of any family can match.
        for (const char* name : {Family, ":lang=zh-cn"})
            if (auto found = Match(name)) return found;
    }
    // Where fontconfig is not set up: the files of fonts-wqy-microhei, fonts-noto-cjk and
    // fonts-wqy-zenhei.
    for (const char* path : {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                             "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                             "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"}) {
        // With an error code, a path that cannot be examined counts as not found instead of
        // throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) return FontFile{path, 0};
    }
    return std::nullopt;
}

std::string FontLocator::MissingFontMessage() {
    return std::string("no font for Chinese text was found: install the Debian package ") + DebianPackage +
           " (or fonts-noto-cjk), for example with scripts/setup";
}

}  // namespace GameBoot
