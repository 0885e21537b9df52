// Any bytes through the JSON helper, then every conversion on every token.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text/JsonConvert.h"
#include "platform/text/JsonDocument.h"
#include "platform/text/JsonError.h"

namespace {

// Walks the parsed tree depth first from the root and tries every conversion on containers as well
// as scalars. Each numeric or bool conversion has its own try block, so a JsonError from one does
// not skip the rest.
void Visit(simdjson::dom::element e, int depth) {
    (void)Text::JsonConvert::ToText(e);
    try { (void)Text::JsonConvert::ToInt32(e); } catch (const Text::JsonError&) {}
    try { (void)Text::JsonConvert::ToInt64(e); } catch (const Text::JsonError&) {}
    try { (void)Text::JsonConvert::ToUInt64(e); } catch (const Text::JsonError&) {}
    try { (void)Text::JsonConvert::ToDouble(e); } catch (const Text::JsonError&) {}
    try { (void)Text::JsonConvert::ToFloat(e); } catch (const Text::JsonError&) {}
    try { (void)Text::JsonConvert::ToBool(e); } catch (const Text::JsonError&) {}
    // Tested after the conversions, so with the root at 0 a token at depth 65 is still converted
    // but its children are not visited.
    if (depth > 64) return;
    simdjson::dom::array array;
    simdjson::dom::object object;
    // simdjson's get returns an error code that is zero on success, so the negation means the
    // element is an array.
    if (!e.get_array().get(array)) {
        for (auto child : array) Visit(child, depth + 1);
    } else if (!e.get_object().get(object)) {
        for (auto field : object) Visit(field.value, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto doc = Text::JsonDocument::Parse(text);
        Visit(doc.Root(), 0);
    } catch (const Text::JsonError& e) {
        (void)e.Line();
    }
    return 0;
}
