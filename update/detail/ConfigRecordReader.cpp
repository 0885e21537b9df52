#include "update/detail/ConfigRecordReader.h"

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

std::string ReadText(std::string_view member, element value) {
    if (IsContainer(value)) throw Text::JsonError("Member '" + std::string(member) + "' must be a string.");
    return Text::JsonConvert::ToText(value);
}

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
        if (entry.is_null()) {
            list.emplace_back();
            continue;
        }
        list.push_back(ReadText(member, entry));
    }
    return list;
}

}  // namespace

std::optional<ResourceServerConfigData> ReadConfigRecord(std::string_view text) {
    const Text::JsonDocument doc = Text::JsonDocument::Parse(text);
    if (doc.Root().is_null()) return std::nullopt;
    ResourceServerConfigData record;
    for (auto [key, value] : doc.Object()) {
        if (value.is_null()) continue;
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
