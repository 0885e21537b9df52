/*
 * Reads size-limited JSON objects field by field and reports whatever does not fit as a TrustError
 * that says where it happened. ReadObject parses the bytes, checks the format number and only then
 * hands the object to the caller's callback, which picks out fields with the Require and Read
 * helpers. Those helpers throw at the first bad value, so a callback that gets past them holds
 * checked data. Rotation steps can also be written back as JSON text.
 */
#include "platform/assets/detail/TrustJson.h"

#include "platform/assets/ManifestSignature.h"
#include "platform/assets/TrustError.h"
#include "platform/assets/VersionFile.h"
#include "platform/text/Hex.h"
#include "platform/text/JsonDocument.h"

namespace Assets::detail {

void ReadObject(std::string_view bytes, uint64_t maxBytes, int64_t format, const std::string& source,
                const std::function<void(simdjson::dom::object)>& read) {
    // Checked before parsing, so oversized input costs no parsing work.
    if (bytes.size() > maxBytes) throw TrustError(source + ": larger than " + std::to_string(maxBytes) + " bytes");
    try {
        auto doc = Text::JsonDocument::Parse(bytes, false);
        auto object = doc.Object();
        RequireFormat(object, format, source);
        read(object);
    } catch (const TrustError&) {
        // Passed on unchanged, since the handler below would put `source` in front of a message
        // that already has its place.
        throw;
    } catch (const std::exception& e) {
        throw TrustError(source + ": " + e.what());
    }
}

// Makes text fit for an error message: control bytes become '?', while bytes from 0x80 up stay as
// they are. The limit counts bytes of input, so with a limit of 4 the text "abcdef" gives
// "abcd...".
std::string Printable(std::string_view text, size_t limit) {
    std::string out;
    for (char c : text.substr(0, limit)) out += (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) ? c : '?';
    if (text.size() > limit) out += "...";
    return out;
}

// The view points into the parsed document, so copy the text if it must outlive the callback given
// to ReadObject.
std::string_view RequireString(simdjson::dom::object object, std::string_view key, const std::string& where) {
    std::string_view value;
    if (object[key].get_string().get(value) != simdjson::SUCCESS)
        throw TrustError(where + ": \"" + std::string(key) + "\" must be a string");
    return value;
}

std::string RequireHex(simdjson::dom::object object, std::string_view key, size_t digits, const std::string& where) {
    std::string_view value;
    // A missing key, a value of another type and a wrong digit count all end in this one error.
    if (object[key].get_string().get(value) != simdjson::SUCCESS || !Text::IsLowerHex(value, digits))
        throw TrustError(where + ": \"" + std::string(key) + "\" must be " + std::to_string(digits) +
                         " lower-case hex digits");
    return std::string(value);
}

std::optional<uint64_t> ReadInteger(simdjson::dom::object object, std::string_view key, uint64_t least, uint64_t most,
                                    bool optional, const std::string& where) {
    simdjson::dom::element element;
    if (object[key].get(element) != simdjson::SUCCESS) {
        // Being optional excuses only an absent key; a value that is present must still pass the
        // check below.
        if (optional) return std::nullopt;
        throw TrustError(where + ": \"" + std::string(key) + "\" is missing");
    }
    uint64_t value = 0;
    // Negative numbers and fractions already fail get_uint64. Both bounds are inclusive: with 1 to
    // 10, the values 1 and 10 pass and 0 and 11 do not.
    if (element.get_uint64().get(value) != simdjson::SUCCESS || value < least || value > most)
        throw TrustError(where + ": \"" + std::string(key) + "\" must be an integer from " + std::to_string(least) +
                         " to " + std::to_string(most));
    return value;
}

void RequireFormat(simdjson::dom::object object, int64_t expected, const std::string& where) {
    int64_t format = 0;
    if (object["format"].get_int64().get(format) != simdjson::SUCCESS || format != expected)
        throw TrustError(where + ": unsupported format (expected \"format\": " + std::to_string(expected) + ")");
}

std::string RequireName(simdjson::dom::object object, std::string_view key, const std::string& where) {
    const std::string_view value = RequireString(object, key, where);
    if (!VersionFile::IsValidVersion(value))
        throw TrustError(where + ": invalid " + std::string(key) + " \"" + Printable(value) +
                         "\" (1 to 64 letters, digits, '.', '_' or '-')");
    return std::string(value);
}

std::vector<RotationStep> ReadRotationSteps(simdjson::dom::object object, const std::string& where) {
    simdjson::dom::array array;
    if (object["rotations"].get_array().get(array) != simdjson::SUCCESS)
        throw TrustError(where + ": \"rotations\" must be an array");
    std::vector<RotationStep> steps;
    for (auto item : array) {
        // Tested before the append, so exactly MaxSteps steps are accepted and the next one
        // throws.
        if (steps.size() >= RotationChain::MaxSteps)
            throw TrustError(where + ": more than " + std::to_string(RotationChain::MaxSteps) + " rotations");
        // Counted from 1: after two accepted steps, an error names rotation 3.
        const std::string at = where + ": rotation " + std::to_string(steps.size() + 1);
        simdjson::dom::object step;
        if (item.get_object().get(step) != simdjson::SUCCESS) throw TrustError(at + " must be an object");
        // Braced values are evaluated left to right, so if several fields are bad the error names
        // the earliest.
        steps.push_back({RequireHex(step, "from", 64, at), RequireHex(step, "to", ManifestSignature::PublicKeyHexDigits, at),
                         RequireHex(step, "signature", 128, at)});
    }
    return steps;
}

// The fields are inserted without escaping, which relies on them being plain hex as
// ReadRotationSteps requires. No comma or newline follows the closing bracket; the caller adds
// what comes next.
void AppendRotationSteps(std::string& out, const std::vector<RotationStep>& steps, std::string_view indent) {
    const std::string in(indent);
    out += in + "\"rotations\": [";
    for (size_t i = 0; i < steps.size(); ++i)
        out += (i ? ",\n" : "\n") + in + in + "{\"from\": \"" + steps[i].from + "\", \"to\": \"" + steps[i].to +
               "\", \"signature\": \"" + steps[i].signature + "\"}";
    out += steps.empty() ? "]" : "\n" + in + "]";
}

}  // namespace Assets::detail
