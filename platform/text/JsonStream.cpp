#include "platform/text/JsonStream.h"

#include "platform/text/JsonError.h"
#include "platform/text/detail/JsonLocate.h"

namespace Text {
namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

std::string_view WithoutBom(std::string_view text) {
    if (text.substr(0, Bom.size()) == Bom) text.remove_prefix(Bom.size());
    return text;
}

}  // namespace

JsonStream::JsonStream(std::string_view text, size_t capacity) {
    const bool padded = capacity >= text.size() + simdjson::SIMDJSON_PADDING;
    text = WithoutBom(text);
    if (!padded) {
        copy_ = simdjson::padded_string(text);
        text = std::string_view(copy_.data(), copy_.size());
    }
    text_ = text;
    // The padding follows the end of `text` (a dropped byte-order mark only moves its start).
    const simdjson::padded_string_view view(text.data(), text.size(), text.size() + simdjson::SIMDJSON_PADDING);
    if (const auto error = parser_.iterate(view).get(document_)) Fail(error);
}

simdjson::ondemand::object JsonStream::Object() {
    simdjson::ondemand::object object;
    const auto error = document_.get_object().get(object);
    if (error == simdjson::INCORRECT_TYPE) throw JsonError("JSON text is not an object.", 1, 1);
    if (error) Fail(error);
    return object;
}

void JsonStream::Finish() {
    // Once the root is read to its end, the position is out of bounds unless more text follows.
    const char* next = nullptr;
    if (document_.current_location().get(next) == simdjson::SUCCESS) Fail(simdjson::TRAILING_CONTENT);
}

void JsonStream::Fail(simdjson::error_code error) const {
    const std::string message = simdjson::error_message(error);
    if (text_.empty() || error == simdjson::EMPTY) throw JsonError(message, 1, 1);
    const auto place = detail::LocateJsonFault(text_);
    if (place.found) throw JsonError(message, place.line, place.column);
    throw JsonError(message);
}

}  // namespace Text
