#pragma once
// Field readers shared by the signed formats (manifest, version record, rotation file, trust root,
// accepted state): each throws TrustError "<where>: <reason>" naming the member, so every reader
// rejects a bad field with the same words. Also the rotation steps' JSON form, which the rotation
// file and the accepted state both hold. Internal to platform/assets.

#include <simdjson.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/RotationChain.h"

namespace Assets::detail {

// Reads `bytes` as one JSON object of the given "format", at most `maxBytes` long, and hands it to
// `read`; the size, the syntax, the format and whatever `read` throws all end as TrustError
// "<source>: <reason>".
void ReadObject(std::string_view bytes, uint64_t maxBytes, int64_t format, const std::string& source,
                const std::function<void(simdjson::dom::object)>& read);

// A short printable excerpt of untrusted text for an error message.
std::string Printable(std::string_view text, size_t limit = 80);

// The member as a string; throws unless it is one.
std::string_view RequireString(simdjson::dom::object object, std::string_view key, const std::string& where);
// The member as exactly `digits` lower-case hex digits.
std::string RequireHex(simdjson::dom::object object, std::string_view key, size_t digits, const std::string& where);
// The member as an integer from `least` to `most`; absent gives nullopt when `optional`.
std::optional<uint64_t> ReadInteger(simdjson::dom::object object, std::string_view key, uint64_t least, uint64_t most,
                                    bool optional, const std::string& where);
// Requires "format": `expected`.
void RequireFormat(simdjson::dom::object object, int64_t expected, const std::string& where);
// The member as a package name or version (VersionFile::IsValidVersion).
std::string RequireName(simdjson::dom::object object, std::string_view key, const std::string& where);

// The "rotations" array of steps (at most RotationChain::MaxSteps).
std::vector<RotationStep> ReadRotationSteps(simdjson::dom::object object, const std::string& where);
// `"rotations": [...]` with one step per line, indented by `indent`.
void AppendRotationSteps(std::string& out, const std::vector<RotationStep>& steps, std::string_view indent);

}  // namespace Assets::detail
