#include "framework/Lang.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "framework/AdventureModeChineseFallback.h"
#include "framework/ResourceAccessor.h"
#include "framework/TextResource.h"
#include "framework/detail/LangReaders.h"
#include "framework/detail/LangTable.h"
#include "platform/engine/Errors.h"
#include "platform/text/CharInfo.h"
#include "platform/text/Cp936.h"
#include "platform/text/Hex.h"
#include "platform/text/Utf8.h"

namespace Core {
namespace {

// The table and whether it has been filled (static state of Lang, main thread only).
struct TableState {
    detail::LangTable values;
    bool loaded = false;
};

TableState& Table() {
    static TableState state;
    return state;
}

std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(type.name());
}

template <typename Map>
void ReplaceFromMap(const Map& map) {
    auto& state = Table();
    state.values.Clear();
    state.values.Grow(map.size());
    for (const auto& [key, value] : map) detail::StoreNormalized(state.values, key, value);
    state.values.Index();
    state.loaded = true;
}

}  // namespace

void Lang::EnsureLoaded() {
    auto& state = Table();
    if (state.loaded) return;
    // Marked first, so a language file that asks for a text while it loads cannot recurse.
    state.loaded = true;
    for (const auto path : LanguageFiles) {
        if (const auto resource = ResourceAccessor::LoadText(path)) {
            const std::string& text = resource->text;
            detail::LoadTextInto(state.values, text, text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING);
        }
    }
}

std::string Lang::Get(std::string_view key) {
    EnsureLoaded();
    if (key.empty()) return {};
    if (const auto found = Table().values.Find(key)) return std::string(*found);
    std::string fallback;
    if (AdventureModeChineseFallback::TryGet(key, fallback)) return fallback;
    return std::string(key);
}

std::string Lang::GetWithArgs(std::string_view key, std::span<const Text::FormatArg> args) {
    EnsureLoaded();
    if (key.empty()) return {};
    const auto& values = Table().values;
    std::string fallback;
    const std::string* format = nullptr;
    if (const auto found = values.Find(key)) {
        if (args.empty()) return std::string(*found);
        fallback.assign(*found);
        format = &fallback;
    } else if (AdventureModeChineseFallback::TryGet(key, fallback)) {
        format = &fallback;
    } else {
        fallback.assign(key);
        format = &fallback;
    }
    if (args.empty()) return *format;
    try {
        return Text::CompositeFormat::Format(*format, args);
    } catch (const Text::FormatError&) {
        return *format;
    }
}

void Lang::LoadFromText(std::string_view text) {
    auto& state = Table();
    state.values.Clear();
    state.loaded = true;
    detail::LoadTextInto(state.values, text);
}

void Lang::LoadFromText(const std::string& text) {
    auto& state = Table();
    state.values.Clear();
    state.loaded = true;
    detail::LoadTextInto(state.values, text, text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING);
}

void Lang::Clear() {
    auto& state = Table();
    state.values = detail::LangTable();
    state.loaded = false;
}

void Lang::InitLanguagePackage(const Object& package) {
    if (!package.has_value()) throw Engine::ArgumentNullError("package");
    if (const auto* map = std::any_cast<std::unordered_map<std::string, std::string>>(&package)) {
        ReplaceFromMap(*map);
    } else if (const auto* ordered = std::any_cast<std::map<std::string, std::string>>(&package)) {
        ReplaceFromMap(*ordered);
    } else if (const auto* resource = std::any_cast<TextResourcePtr>(&package)) {
        if (!*resource) throw Engine::ArgumentNullError("package");
        LoadFromText((*resource)->text);
    } else if (const auto* text = std::any_cast<std::string>(&package)) {
        LoadFromText(*text);
    } else if (const auto* view = std::any_cast<std::string_view>(&package)) {
        LoadFromText(*view);
    } else if (const auto* chars = std::any_cast<const char*>(&package)) {
        if (*chars == nullptr) throw Engine::ArgumentNullError("package");
        LoadFromText(*chars);
    } else {
        // Any other value stands for itself by its type name, a text with no pairs in it.
        LoadFromText(TypeName(package.type()));
    }
}

std::string Lang::NormalizeLanguageValue(std::string_view value) {
    if (value.empty()) return {};
    std::string out = value.find('\\') != std::string_view::npos ? detail::UnescapeLooseJsonString(value)
                                                                  : std::string(value);
    for (char& c : out) {
        if (c == '<') c = '[';
        else if (c == '>') c = ']';
    }
    // Clean text scores 0 and no candidate can score lower, so the round trip is skipped.
    if (detail::MojibakeScore(out) == 0) return out;
    return RepairMojibake(out);
}

std::string Lang::RepairMojibake(std::string_view value) {
    if (value.empty()) return {};
    const int score = detail::MojibakeScore(value);
    if (score == 0) return std::string(value);
    try {
        std::string candidate = Text::Utf8::Decode(Text::Cp936::Encode(value));
        if (detail::MojibakeScore(candidate) < score) return candidate;
    } catch (const std::exception&) {
        // No code page 936 on this device: keep the text as it is.
    }
    return std::string(value);
}

namespace {

// Exactly `count` hexadecimal digits at value[pos...]; -1 when they are not there.
long ScanHex(std::string_view value, size_t pos, int count) {
    if (pos + static_cast<size_t>(count) > value.size()) return -1;
    long result = 0;
    for (int i = 0; i < count; ++i) {
        const int d = Text::HexDigitValue(value[pos + static_cast<size_t>(i)]);
        if (d < 0) return -1;
        result = result * 16 + d;
    }
    return result;
}

// "\u" and four digits at value[i] (i at the "u"), joined with an escaped low surrogate that
// follows a high one; moves i past what it read.
std::optional<char32_t> UnicodeEscape(std::string_view value, size_t& i) {
    const long code = ScanHex(value, i + 1, 4);
    if (code < 0) return std::nullopt;
    auto cp = static_cast<char32_t>(code);
    i += 5;
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < value.size() && value[i] == '\\' && value[i + 1] == 'u') {
        const long low = ScanHex(value, i + 2, 4);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
            i += 6;
        }
    }
    return cp;
}

// Up to three octal digits at value[i]; like the regular-expression parser, only the low eight
// bits are kept.
char32_t OctalEscape(std::string_view value, size_t& i) {
    unsigned code = 0;
    for (int digits = 0; digits < 3 && i < value.size() && value[i] >= '0' && value[i] <= '7'; ++digits) {
        code = code * 8 + static_cast<unsigned>(value[i] - '0');
        ++i;
    }
    return code & 0xFF;
}

// The character one escape of regular-expression syntax stands for; i is at the character after
// the backslash and moves past the escape. Nothing when the syntax rejects the escape.
std::optional<char32_t> RegexEscape(std::string_view value, size_t& i) {
    const char c = value[i];
    switch (c) {
        case 'a': ++i; return 0x07;
        case 'b': ++i; return 0x08;
        case 't': ++i; return 0x09;
        case 'n': ++i; return 0x0A;
        case 'v': ++i; return 0x0B;
        case 'f': ++i; return 0x0C;
        case 'r': ++i; return 0x0D;
        case 'e': ++i; return 0x1B;
        case 'x': {
            const long code = ScanHex(value, i + 1, 2);
            if (code < 0) return std::nullopt;
            i += 3;
            return static_cast<char32_t>(code);
        }
        case 'u': return UnicodeEscape(value, i);
        case 'c': {
            if (i + 1 >= value.size()) return std::nullopt;
            char letter = value[i + 1];
            if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
            if (letter < '@' || letter > '_') return std::nullopt;
            i += 2;
            return static_cast<char32_t>(letter - '@');
        }
        default: break;
    }
    if (c >= '0' && c <= '7') return OctalEscape(value, i);
    // A backslash before a character that is not a word character stands for that character.
    size_t next = i;
    const char32_t escaped = Text::Utf8::Next(value, next);
    if (Text::CharInfo::IsWordChar(escaped)) return std::nullopt;
    i = next;
    return escaped;
}

}  // namespace

std::string Lang::ReplaceUncode(std::string_view value) {
    if (value.empty()) return {};
    if (value.find('\\') == std::string_view::npos) return std::string(value);
    std::string out;
    out.reserve(value.size());
    size_t i = 0;
    while (i < value.size()) {
        if (value[i] != '\\') {
            out.push_back(value[i++]);
            continue;
        }
        if (++i >= value.size()) return std::string(value);  // a lone trailing backslash
        const auto cp = RegexEscape(value, i);
        if (!cp) return std::string(value);
        Text::Utf8::Append(out, *cp);
    }
    return out;
}

}  // namespace Core
