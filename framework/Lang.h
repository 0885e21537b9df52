#pragma once
// The game's localisation table: text keys (by convention "@...") to display texts.
//
//   std::string title = Core::Lang::Get("@TOWER_CHANGEDLEVEL_SHOW", 12);   // "第12层"
//   Core::Lang::LoadFromText(text);          // replace the table from any accepted shape
//
// The table loads itself at the first Get from the four LanguageFiles through ResourceAccessor
// (missing files are skipped silently; later files replace keys of earlier ones). A key stored
// nowhere falls back to the built-in Chinese texts, then to the key itself; the empty key gives
// the empty text. Values are normalised as they enter: escapes decoded, "<" ">" turned into "["
// "]", and text garbled by reading UTF-8 as code page 936 repaired.
//
// Accepted shapes: a line list (key line, value line, ...), JSON with "strings" (string list),
// "entries" (key/value objects) or "values" (an object), any other JSON object (flat), and broken
// JSON read by the loose readers. Malformed text never reaches the caller.
//
// Formatting is the platform's composite formatting ("{0}", "{0,5}", "{0:F2}", "{0:N0}": see
// Text::CompositeFormat); a malformed format, or a format string its argument rejects, comes back
// unformatted. After changing the language, call ConfigManager::ReloadLanguage so that localised
// table fields are rebuilt. Main thread only.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "framework/AnyObject.h"
#include "platform/text/CompositeFormat.h"

namespace Core {

class Lang final {
public:
    Lang() = delete;

    static constexpr std::array<std::string_view, 4> LanguageFiles = {
        "config/configbytes/game/language/LanguageJson",
        "config/configbytes/game/language/UILanguageJson",
        "config/generated/full_json/game/language/Rec_LanguagePackage_Zh",
        "config/generated/full_json/game/language/extendhotfix/Rec_HotFix_LanguagePackage_Zh",
    };

    // The text under `key` (or its fallback, or the key), unformatted.
    static std::string Get(std::string_view key);
    // The text with `args` put into its placeholders; unformatted when the format is malformed.
    template <typename First, typename... Rest>
    static std::string Get(std::string_view key, const First& first, const Rest&... rest) {
        const std::array<Text::FormatArg, 1 + sizeof...(Rest)> args{Text::FormatArg(first), Text::FormatArg(rest)...};
        return GetWithArgs(key, args);
    }
    // As Get, with arguments gathered by the caller (a Text::FormatArgs); none means no formatting.
    static std::string GetWithArgs(std::string_view key, std::span<const Text::FormatArg> args);

    // Replaces the table by the pairs of `text` (any accepted shape) and marks it loaded.
    static void LoadFromText(std::string_view text);
    // As above; a std::string with simdjson::SIMDJSON_PADDING spare capacity (as the engine's
    // resource store hands out) is parsed in place.
    static void LoadFromText(const std::string& text);
    static void LoadFromText(const char* text) { LoadFromText(std::string_view(text)); }
    // Empties the table; the next Get reloads the language files.
    static void Clear();
    // Replaces the table from `package`: a std::unordered_map or std::map of std::string to
    // std::string (values normalised), a TextResourcePtr (its text), or text (std::string,
    // std::string_view, const char*). Any other type is taken by its type name, as a text that
    // holds no pairs. Throws Engine::ArgumentNullError("package") for an empty Object or a null
    // TextResourcePtr.
    static void InitLanguagePackage(const Object& package);

    // Escapes decoded, angle brackets turned square, mojibake repaired.
    static std::string NormalizeLanguageValue(std::string_view value);
    // Undoes the garbling of UTF-8 text read as code page 936 when that lowers the mojibake
    // score; anything else (clean text, failures) comes back unchanged.
    static std::string RepairMojibake(std::string_view value);
    // Regular-expression escapes ("\n", "\x41", "\u4e2d", "\101", "\cA", "\." ...) decoded; a
    // value with an escape that syntax rejects comes back unchanged. Not used by the framework.
    static std::string ReplaceUncode(std::string_view value);

private:
    static void EnsureLoaded();
};

}  // namespace Core
