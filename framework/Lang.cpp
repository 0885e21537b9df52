#include "framework/Lang.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_map>

#include "framework/AdventureModeChineseFallback.h"
#include "framework/ResourceAccessor.h"
#include "framework/TextResource.h"
#include "framework/detail/LangReaders.h"
#include "framework/detail/LangTable.h"
#include "platform/engine/Errors.h"
#include "platform/text/CharInfo.h"
#include "platform/text/Cp936.h"
#include "platform/text/Utf8.h"

namespace Core {
namespace {

struct State {
    detail::LangTable values;
    bool loaded = false;
};

State& S() {
    static State state;
    return state;
}

std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(type.name());
}

template <typename Map>
void ReplaceFromMap(const Map& map) {
    auto& state = S();
    state.values.Clear();
    state.values.Grow(map.size());
    for (const auto& [key, value] : map) detail::StoreNormalized(state.values, key, value);
    state.loaded = true;
}

}  // namespace

void Lang::EnsureLoaded() {
    auto& state = S();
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
    if (const auto found = S().values.Find(key)) return std::string(*found);
    std::string fallback;
    if (AdventureModeChineseFallback::TryGet(key, fallback)) return fallback;
    return std::string(key);
}

std::string Lang::GetWithArgs(std::string_view key, std::span<const Text::FormatArg> args) {
    EnsureLoaded();
    if (key.empty()) return {};
    const auto& values = S().values;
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
    auto& state = S();
    state.values.Clear();
    state.loaded = true;
    detail::LoadTextInto(state.values, text);
}

void Lang::LoadFromText(const std::string& text) {
    auto& state = S();
    state.values.Clear();
    state.loaded = true;
    detail::LoadTextInto(state.values, text, text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING);
}

void Lang::Clear() {
    auto& state = S();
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

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly `count` hexadecimal digits at value[pos...]; -1 when they are not there.
long ScanHex(std::string_view value, size_t pos, int count) {
    if (pos + static_cast<size_t>(count) > value.size()) return -1;
    long result = 0;
    for (int i = 0; i < count; ++i) {
        const int d = HexDigit(value[pos + static_cast<size_t>(i)]);
        if (d < 0) return -1;
        result = result * 16 + d;
    }
    return result;
}

}  // namespace

std::string Lang::ReplaceUncode(std::string_view value) {
    if (value.empty()) return {};
    if (value.find('\\') == std::string_view::npos) return std::string(value);
    std::string out;
    out.reserve(value.size());
    const size_t n = value.size();
    size_t i = 0;
    while (i < n) {
        if (value[i] != '\\') {
            out.push_back(value[i++]);
            continue;
        }
        if (++i >= n) return std::string(value);  // a lone trailing backslash
        const char c = value[i];
        char32_t cp = 0;
        switch (c) {
            case 'a': cp = 0x07; ++i; break;
            case 'b': cp = 0x08; ++i; break;
            case 't': cp = 0x09; ++i; break;
            case 'n': cp = 0x0A; ++i; break;
            case 'v': cp = 0x0B; ++i; break;
            case 'f': cp = 0x0C; ++i; break;
            case 'r': cp = 0x0D; ++i; break;
            case 'e': cp = 0x1B; ++i; break;
            case 'x': {
                const long code = ScanHex(value, i + 1, 2);
                if (code < 0) return std::string(value);
                cp = static_cast<char32_t>(code);
                i += 3;
                break;
            }
            case 'u': {
                const long code = ScanHex(value, i + 1, 4);
                if (code < 0) return std::string(value);
                cp = static_cast<char32_t>(code);
                i += 5;
                // An escaped surrogate pair is one character.
                if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && value[i] == '\\' && value[i + 1] == 'u') {
                    const long low = ScanHex(value, i + 2, 4);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
                        i += 6;
                    }
                }
                break;
            }
            case 'c': {
                if (i + 1 >= n) return std::string(value);
                char letter = value[i + 1];
                if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
                if (letter < '@' || letter > '_') return std::string(value);
                cp = static_cast<char32_t>(letter - '@');
                i += 2;
                break;
            }
            default: {
                if (c >= '0' && c <= '7') {
                    // Up to three octal digits; like the regular-expression parser, only the low
                    // eight bits are kept.
                    unsigned code = 0;
                    int digits = 0;
                    while (digits < 3 && i < n && value[i] >= '0' && value[i] <= '7') {
                        code = code * 8 + static_cast<unsigned>(value[i] - '0');
                        ++i;
                        ++digits;
                    }
                    cp = code & 0xFF;
                    break;
                }
                size_t next = i;
                const char32_t escaped = Text::Utf8::Next(value, next);
                if (Text::CharInfo::IsWordChar(escaped)) return std::string(value);
                cp = escaped;
                i = next;
                break;
            }
        }
        Text::Utf8::Append(out, cp);
    }
    return out;
}

}  // namespace Core
