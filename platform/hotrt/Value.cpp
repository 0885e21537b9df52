/*
 * Turns a list of texts into one sequence value, moving each string, not copying it.
 */
#include "platform/hotrt/Value.h"

namespace HotRuntime {

Value Value::Sequence(std::vector<std::string> texts) {
    std::vector<Value> items;
    items.reserve(texts.size());
    for (auto& text : texts) items.emplace_back(std::move(text));
    return Value(std::move(items));
}

}  // namespace HotRuntime
