// The JSON shapes of a language file: string list, entry list, value object and flat object.
#include <optional>
#include <string>

#include "framework/detail/LangReaders.h"
#include "platform/text/JsonConvert.h"

namespace Core::detail {
namespace {

// The last member of that name, as a reader that keeps one value per name would see it.
std::optional<simdjson::dom::element> Member(simdjson::dom::object object, std::string_view name) {
    std::optional<simdjson::dom::element> found;
    for (auto field : object)
        if (field.key == name) found = field.value;
    return found;
}

std::string TokenText(simdjson::dom::element token) { return Text::JsonConvert::ToText(token); }

// The token's text without a copy for strings (a view into the document); other tokens get
// their text form in `scratch`.
std::string_view TokenView(simdjson::dom::element token, std::string& scratch) {
    std::string_view view;
    if (!token.get_string().get(view)) return view;
    scratch = TokenText(token);
    return scratch;
}

// The "key" of an entry object, or none; its "value", if any, goes to `value`.
std::optional<simdjson::dom::element> EntryKey(simdjson::dom::element element,
                                               std::optional<simdjson::dom::element>& value) {
    std::optional<simdjson::dom::element> key;
    simdjson::dom::object object;
    if (element.get_object().get(object)) return key;
    for (auto field : object) {
        if (field.key == "key") key = field.value;
        else if (field.key == "value") value = field.value;
    }
    return key;
}

}  // namespace

void LoadJsonObjectInto(LangTable& target, simdjson::dom::object root) {
    simdjson::dom::array list;
    simdjson::dom::object values;
    if (auto strings = Member(root, "strings"); strings && !strings->get_array().get(list)) {
        LoadStringListInto(target, list);
    } else if (auto entries = Member(root, "entries"); entries && !entries->get_array().get(list)) {
        LoadEntryListInto(target, list);
    } else if (auto object = Member(root, "values"); object && !object->get_object().get(values)) {
        LoadObjectInto(target, values);
    } else {
        LoadObjectInto(target, root);
    }
}

void LoadStringListInto(LangTable& target, simdjson::dom::array strings) {
    std::optional<std::string> pendingKey;
    for (auto element : strings) {
        simdjson::dom::object object;
        if (element.get_object().get(object)) continue;
        const auto value = Member(object, "value");
        if (!value) continue;
        std::string text = TokenText(*value);
        if (text.empty()) continue;
        if (text.front() == '@') {
            pendingKey = std::move(text);
        } else if (pendingKey) {
            StoreNormalized(target, *pendingKey, text);
            pendingKey.reset();
        }
    }
}

void LoadEntryListInto(LangTable& target, simdjson::dom::array entries) {
    target.Grow(entries.size());
    std::string keyScratch, valueScratch;
    for (auto element : entries) {
        std::optional<simdjson::dom::element> value;
        const auto key = EntryKey(element, value);
        if (!key) continue;
        const std::string_view keyText = TokenView(*key, keyScratch);
        if (keyText.empty()) continue;
        StoreNormalized(target, keyText, value ? TokenView(*value, valueScratch) : std::string_view());
    }
}

void LoadObjectInto(LangTable& target, simdjson::dom::object values) {
    target.Grow(values.size());
    std::string scratch;
    for (auto field : values)
        StoreNormalized(target, field.key, field.value.is_null() ? std::string_view() : TokenView(field.value, scratch));
}

}  // namespace Core::detail
