/*
 * Converts between preference maps and JSON text in memory, with no file access. Parse and
 * Serialize share one shape, a flat object whose values are strings.
 */
#include "platform/engine/detail/PreferencesFile.h"

#include <simdjson.h>

#include "platform/text/JsonString.h"

namespace Engine::detail {

bool PreferencesFile::Parse(std::string_view bytes, Values& values, std::string& error) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // simdjson reads a little past the end of its input, so the bytes are copied into a padded
    // buffer.
    simdjson::padded_string padded(bytes);
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (auto failure = parser.parse(padded).get(root)) {
        error = simdjson::error_message(failure);
        return false;
    }
    simdjson::dom::object object;
    if (root.get(object)) {
        error = "the text is not a JSON object";
        return false;
    }
    // Fields are gathered apart, so a bad one halfway leaves `values` as it was.
    Values read;
    for (auto field : object) {
        std::string_view text;
        if (field.value.get(text)) {
            error = "the value of '" + std::string(field.key) + "' is not a string";
            return false;
        }
        // The views point into the parser's memory, which ends with this call, so both texts are
        // copied.
        read.insert_or_assign(std::string(field.key), std::string(text));
    }
    values = std::move(read);
    return true;
}

std::string PreferencesFile::Serialize(const Values& values) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : values) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        Text::AppendJsonString(out, key);
        out += ": ";
        Text::AppendJsonString(out, value);
    }
    // An empty map gives "{}" and a line break.
    out += first ? "}\n" : "\n}\n";
    return out;
}

}  // namespace Engine::detail
