#pragma once
// The description of one row field: its JSON name, its type as the design writes it, how to set
// it from a JSON token, and how to read it as an Object (for ConfigManager::SearchConfig).

#include <simdjson.h>

#include <string_view>

#include "framework/Config.h"
#include "framework/AnyObject.h"

namespace Core {

class RowType;

struct FieldInfo {
    std::string_view name;      // the JSON property, case-sensitive
    std::string_view typeName;  // "int", "long", "float", "double", "bool", "text", "int[][]" ...
    // Converts `token` by the table rules and stores it in the field of `row` (a row of the
    // RowType that owns this field). Throws Text::JsonError for a value that cannot convert.
    void (*set)(Config& row, simdjson::dom::element token, const RowType& rowType);
    // The field's value; an array field that is none gives an empty Object.
    Object (*get)(const Config& row);
};

}  // namespace Core
