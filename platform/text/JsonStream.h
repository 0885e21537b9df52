#pragma once
// JsonStream: reads one large JSON text front to back without building a tree of it (simdjson
// On-Demand), for texts too big to hold twice, such as a manifest of a million entries. The
// memory it needs beyond the text is an index of the text's structural characters; a tree
// (JsonDocument) needs several times the text.
//
//   Text::JsonStream stream(bytes);                      // in place when `bytes` has the padding
//   simdjson::ondemand::object root = stream.Object();  // throws JsonError if not an object
//   for (auto field : root) { ... }                     // each value read once, in order
//   stream.Finish();                                    // nothing after the root
//
// Use JsonDocument for ordinary texts: a stream reads each value once, in document order, and
// checks only what it reads (a value it skips is checked for balance, not in full). Any error of
// the parser becomes JsonError with line and column (Fail). The byte-order mark is dropped;
// invalid UTF-8 is an error. Keep the text and the stream alive while reading.

#include <simdjson.h>

#include <string>
#include <string_view>

namespace Text {

class JsonStream final {
public:
    // Spare capacity after a text that lets the stream read it in place.
    static constexpr size_t Padding = simdjson::SIMDJSON_PADDING;

    // In place when `text` has SIMDJSON_PADDING spare capacity (see Engine::Files::ReadIfExists),
    // else on a padded copy.
    explicit JsonStream(const std::string& text) : JsonStream(text, text.capacity()) {}
    explicit JsonStream(std::string_view text) : JsonStream(text, text.size()) {}
    // `capacity`: the bytes readable from text.data() (the text and what follows it).
    JsonStream(std::string_view text, size_t capacity);
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    // The root as an object; throws JsonError "JSON text is not an object." otherwise.
    simdjson::ondemand::object Object();
    // After the root was read to its end: throws JsonError when anything but white space follows.
    void Finish();
    // Throws JsonError for `error`, with the line and column of the text's first fault if found.
    [[noreturn]] void Fail(simdjson::error_code error) const;

private:
    simdjson::padded_string copy_;  // only when the text lacks the padding
    std::string_view text_;
    simdjson::ondemand::parser parser_;
    simdjson::ondemand::document document_;
};

}  // namespace Text
