#pragma once
// The one JSON reading helper every loader uses.
//
//   Text::JsonDocument doc = Text::JsonDocument::Parse(resource.text);
//   simdjson::dom::object root = doc.Object();               // throws JsonError if not an object
//   for (auto [key, value] : root) { ... }                    // document order, duplicates kept
//
// Parse drops a UTF-8 byte-order mark, decodes text that is not valid UTF-8 with U+FFFD first (as
// the platform decodes text resources), and throws JsonError with the parser's message and, where
// it can be found, the line and column of the fault.
//
// Lifetime: the elements borrow the document's parser. Keep the document alive while you read
// them. Parsers are pooled per thread and reused; a document holds one for its whole life, so
// documents may nest (a table build that reads the language files meanwhile is fine).
//
// Memory: a pooled parser keeps buffers of a few times the size of the largest text it read, so
// that the next parse allocates nothing. After loading very large texts, ReleasePooledParsers()
// gives that memory back (the next parse then allocates again).

#include <simdjson.h>

#include <memory>
#include <string>
#include <string_view>

namespace Text {

class JsonDocument final {
public:
    // Copies `text` into a padded buffer when it lacks room for the parser's padding. A
    // std::string with SIMDJSON_PADDING spare capacity is parsed in place.
    static JsonDocument Parse(const std::string& text, bool decodeInvalidUtf8 = true);
    static JsonDocument Parse(std::string_view text, bool decodeInvalidUtf8 = true);
    // In place: the caller promises SIMDJSON_PADDING readable bytes after `text`.
    static JsonDocument ParsePadded(std::string_view text, bool decodeInvalidUtf8 = true);

    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    ~JsonDocument();

    // Frees the calling thread's idle parsers; documents still alive keep theirs.
    static void ReleasePooledParsers() noexcept;

    simdjson::dom::element Root() const noexcept { return root_; }
    // The root as an object; throws JsonError "JSON text is not an object." otherwise.
    simdjson::dom::object Object() const;

private:
    struct Lease;
    JsonDocument(std::unique_ptr<simdjson::dom::parser> parser, simdjson::dom::element root) noexcept;
    static JsonDocument ParseBytes(const char* data, size_t size, bool padded, bool decodeInvalidUtf8);

    std::unique_ptr<simdjson::dom::parser> parser_;
    simdjson::dom::element root_;
};

}  // namespace Text
