#include "framework/detail/LangReaders.h"

#include "platform/text/JsonDocument.h"
#include "platform/text/Utf8.h"
#include "platform/text/WhiteSpace.h"

namespace Core::detail {

namespace {

void LoadAnyShapeInto(LangTable& target, std::string_view input, bool padded) {
    constexpr std::string_view Bom = "\xEF\xBB\xBF";
    if (input.empty()) return;
    if (input.substr(0, Bom.size()) == Bom) input.remove_prefix(Bom.size());
    // Text resources are decoded before they are read: invalid bytes become U+FFFD. The JSON
    // reader does that by itself, so only the other readers need it done here.
    std::string decoded;
    const auto decode = [&] {
        if (decoded.empty() && !Text::Utf8::IsValid(input)) {
            decoded = Text::Utf8::Decode(input);
            input = decoded;
        }
    };
    // Bytes that are not UTF-8 are no white space, so the test needs no decoding first.
    if (!Text::TrimStartWhiteSpace(input).starts_with('{')) {
        decode();
        LoadLineListInto(target, input);
        return;
    }
    try {
        // In place when the caller's buffer has the parser's padding after it.
        const auto doc = padded ? Text::JsonDocument::ParsePadded(input) : Text::JsonDocument::Parse(input);
        LoadJsonObjectInto(target, doc.Object());
        return;
    } catch (const std::exception&) {
        // Not one well-formed object: the loose readers below take over.
    }
    decode();
    if (!TryLoadLooseEntryListInto(target, input)) TryLoadLooseStringListInto(target, input);
}

}  // namespace

void LoadTextInto(LangTable& target, std::string_view input, bool padded) {
    LoadAnyShapeInto(target, input, padded);
    // The index is built as part of the load, not at the first lookup.
    target.Index();
}

}  // namespace Core::detail
