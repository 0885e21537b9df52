/*
 * Turns the JSON text of a server config into a ResourceServerConfigData. ReadConfigRecord rejects
 * UTF-16 input, parses the text and passes each known member to the reader for its type. A member
 * of the wrong shape throws a JsonError that names it, so no partly filled record is returned.
 */
#include "update/detail/ConfigRecordReader.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/text/JsonConvert.h"
#include "platform/text/JsonDocument.h"
#include "platform/text/JsonError.h"

namespace Game::AOT::detail {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

bool IsContainer(element value) {
    const auto type = value.type();
    return type == element_type::ARRAY || type == element_type::OBJECT;
}

// Arrays and objects are refused here; any scalar is left to ToText to convert.
std::string ReadText(std::string_view member, element value) {
    if (IsContainer(value)) throw Text::JsonError("Member '" + std::string(member) + "' must be a string.");
    return Text::JsonConvert::ToText(value);
}

// Catches and throws again only to put the member's name in front of the conversion error.
bool ReadFlag(std::string_view member, element value) {
    try {
        return Text::JsonConvert::ToBool(value);
    } catch (const Text::JsonError& e) {
        throw Text::JsonError("Member '" + std::string(member) + "': " + e.what());
    }
}

std::vector<std::string> ReadList(std::string_view member, element value) {
    simdjson::dom::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS)
        throw Text::JsonError("Member '" + std::string(member) + "' must be an array of strings.");
    std::vector<std::string> list;
    for (element entry : array) {
        // A null entry becomes an empty string, so the later entries keep their positions.
        if (entry.is_null()) {
            list.emplace_back();
            continue;
        }
        list.push_back(ReadText(member, entry));
    }
    return list;
}

// "little-endian" or "big-endian" when `text` looks like UTF-16 (a byte-order mark, or NUL bytes
// on every other position of its first bytes, as ASCII in UTF-16 has), else nothing. Editors on
// some systems save UTF-16 by default, and the JSON reader would only say that the first character
// is unexpected.
std::optional<std::string_view> Utf16Order(std::string_view text) {
    if (text.starts_with("\xFF\xFE")) return "little-endian";
    if (text.starts_with("\xFE\xFF")) return "big-endian";
    // At most 64 bytes, rounded down to whole pairs: 5 bytes give a sample of 4.
    const size_t sample = std::min<size_t>(text.size(), 64) & ~size_t{1};
    size_t evenNuls = 0, oddNuls = 0;
    for (size_t i = 0; i < sample; ++i)
        if (text[i] == '\0') ++(i % 2 ? oddNuls : evenNuls);
    const size_t pairs = sample / 2;
    // Without this, empty or one-byte text would pass the next test as 0 >= 0 and be called
    // little-endian.
    if (pairs == 0) return std::nullopt;
    // NULs must sit on one side only and in at least half of the pairs. The bytes '{' 0 '"' 0 make
    // 2 pairs with 2 odd NULs, and 4 >= 2 holds.
    if (evenNuls == 0 && oddNuls * 2 >= pairs) return "little-endian";
    if (oddNuls == 0 && evenNuls * 2 >= pairs) return "big-endian";
    return std::nullopt;
}

}  // namespace

std::optional<ResourceServerConfigData> ReadConfigRecord(std::string_view text) {
    if (auto order = Utf16Order(text))
        throw Text::JsonError("The file is UTF-16 (" + std::string(*order) + ") text, not UTF-8: save it as UTF-8.");
    const Text::JsonDocument doc = Text::JsonDocument::Parse(text);
    // A document that is just null gives no record, whereas {} gives one with the default values.
    if (doc.Root().is_null()) return std::nullopt;
    ResourceServerConfigData record;
    for (auto [key, value] : doc.Object()) {
        // A null member counts as absent and keeps its default.
        if (value.is_null()) continue;
        // Names must match exactly, and unknown ones are ignored. If a name comes up twice, the
        // later non-null value wins.
        if (key == "cdnUrls") record.cdnUrls = ReadList(key, value);
        else if (key == "minAppVersion") record.minAppVersion = ReadText(key, value);
        else if (key == "forceUpdate") record.forceUpdate = ReadFlag(key, value);
        else if (key == "updateNotice") record.updateNotice = ReadText(key, value);
        else if (key == "appStoreUrl") record.appStoreUrl = ReadText(key, value);
        else if (key == "allowSkipResourceUpdate") record.allowSkipResourceUpdate = ReadFlag(key, value);
        else if (key == "emptyPackage") record.emptyPackage = ReadFlag(key, value);
        else if (key == "allowRemoteOverride") record.allowRemoteOverride = ReadFlag(key, value);
        else if (key == "remoteConfigFileName") record.remoteConfigFileName = ReadText(key, value);
        else if (key == "channel") record.channel = ReadText(key, value);
        else if (key == "apiBaseUrl") record.apiBaseUrl = ReadText(key, value);
    }
    return record;
}

}  // namespace Game::AOT::detail
