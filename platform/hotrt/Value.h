#pragma once
// Value: what a static field of a registered type holds, as the runtime's reflection sees it:
// nothing, a string, an integer, or a sequence of values (whose items may be anything).
//
//   HotRuntime::Value list = HotRuntime::Value::Sequence({"Game.Framework.dll"});
//   if (auto* items = list.AsSequence())
//       for (const auto& item : *items)
//           if (auto* text = item.AsString()) use(*text);

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace HotRuntime {

class Value final {
public:
    Value() = default;  // nothing
    Value(std::string text) : data_(std::move(text)) {}
    Value(const char* text) : data_(std::string(text)) {}
    Value(std::int64_t number) : data_(number) {}
    Value(std::vector<Value> items) : data_(std::move(items)) {}

    // A sequence whose items are all strings.
    static Value Sequence(std::vector<std::string> texts);

    bool IsNone() const { return std::holds_alternative<std::monostate>(data_); }
    // Null unless the value is of that kind.
    const std::string* AsString() const { return std::get_if<std::string>(&data_); }
    const std::int64_t* AsInteger() const { return std::get_if<std::int64_t>(&data_); }
    const std::vector<Value>* AsSequence() const { return std::get_if<std::vector<Value>>(&data_); }

private:
    std::variant<std::monostate, std::string, std::int64_t, std::vector<Value>> data_;
};

}  // namespace HotRuntime
