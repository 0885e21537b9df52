/*
 * Turns JSON text into a simdjson tree bundled with the parser that owns its memory. The public
 * parse functions differ in whether padding after the text is promised; they meet in ParseBytes,
 * which takes a parser from a thread-local pool, parses, and retries on decoded text when the
 * error is bad UTF-8. It then either builds the document or throws with a position where one is
 * found. Destroying a document, or assigning over it, offers its parser to the pool again.
 */
#include "platform/text/JsonDocument.h"

#include <vector>

#include "platform/text/JsonError.h"
#include "platform/text/Utf8.h"
#include "platform/text/detail/JsonLocate.h"

namespace Text {
namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

// Parsers keep their buffers between parses, which is what makes reuse cheap. A document holds
// its parser until it is destroyed, so a nested parse on the same thread takes another one.
std::vector<std::unique_ptr<simdjson::dom::parser>>& Pool() {
    thread_local std::vector<std::unique_ptr<simdjson::dom::parser>> pool;
    return pool;
}

std::unique_ptr<simdjson::dom::parser> Acquire() {
    auto& pool = Pool();
    if (pool.empty()) return std::make_unique<simdjson::dom::parser>();
    auto parser = std::move(pool.back());
    pool.pop_back();
    return parser;
}

// Runs from noexcept code such as the destructor, so a failing push_back is swallowed and the
// parser is simply freed. A moved-from document hands in null.
void Release(std::unique_ptr<simdjson::dom::parser> parser) noexcept {
    if (!parser) return;
    try {
        auto& pool = Pool();
        // A few parsers per thread are plenty; more would only pin memory.
        if (pool.size() < 4) pool.push_back(std::move(parser));
    } catch (...) {
    }
}

}  // namespace

JsonDocument::JsonDocument(std::unique_ptr<simdjson::dom::parser> parser, simdjson::dom::element root) noexcept
    : parser_(std::move(parser)), root_(root) {}

// Only the pointer moves; the parser keeps its heap address, so root_ and elements already read
// from it stay valid.
JsonDocument::JsonDocument(JsonDocument&& other) noexcept
    : parser_(std::move(other.parser_)), root_(other.root_) {}

JsonDocument& JsonDocument::operator=(JsonDocument&& other) noexcept {
    // Without this test, self-assignment would give away the document's own parser and leave it
    // null.
    if (this != &other) {
        Release(std::move(parser_));
        parser_ = std::move(other.parser_);
        root_ = other.root_;
    }
    return *this;
}

JsonDocument::~JsonDocument() { Release(std::move(parser_)); }

JsonDocument JsonDocument::Parse(const std::string& text, bool decodeInvalidUtf8) {
    return ParseBytes(text.data(), text.size(), text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING,
                      decodeInvalidUtf8);
}

JsonDocument JsonDocument::Parse(std::string_view text, bool decodeInvalidUtf8) {
    return ParseBytes(text.data(), text.size(), false, decodeInvalidUtf8);
}

JsonDocument JsonDocument::ParsePadded(std::string_view text, bool decodeInvalidUtf8) {
    return ParseBytes(text.data(), text.size(), true, decodeInvalidUtf8);
}

JsonDocument JsonDocument::ParseBytes(const char* data, size_t size, bool padded, bool decodeInvalidUtf8) {
    std::string_view text(data, size);
    if (text.substr(0, Bom.size()) == Bom) text.remove_prefix(Bom.size());
    auto parser = Acquire();
    simdjson::dom::element root;
    // The last argument lets simdjson copy the text into a padded buffer, needed unless padding
    // was promised. Dropping the mark moves only the start, so bytes promised after the end still
    // count.
    auto error = parser->parse(text.data(), text.size(), !padded).get(root);
    std::string decoded;
    if (error == simdjson::UTF8_ERROR && decodeInvalidUtf8) {
        decoded = Utf8::Decode(text);
        text = decoded;
        // `decoded` promises no padding, so this pass copies. The tree keeps its own strings, so
        // `decoded` may die on return.
        error = parser->parse(text.data(), text.size(), true).get(root);
    }
    if (error) {
        std::string message = simdjson::error_message(error);
        Release(std::move(parser));
        if (text.empty() || error == simdjson::EMPTY) throw JsonError(message, 1, 1);
        const auto place = detail::LocateJsonFault(text);
        if (place.found) throw JsonError(message, place.line, place.column);
        throw JsonError(message);
    }
    return JsonDocument(std::move(parser), root);
}

void JsonDocument::ReleasePooledParsers() noexcept { Pool().clear(); }

simdjson::dom::object JsonDocument::Object() const {
    simdjson::dom::object object;
    if (root_.get_object().get(object)) throw JsonError("JSON text is not an object.", 1, 1);
    return object;
}

}  // namespace Text
