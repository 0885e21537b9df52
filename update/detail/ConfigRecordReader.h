#pragma once
// Internal: maps the JSON text of a launch or remote policy file onto ResourceServerConfigData.
//
// Members are matched by exact field name, in document order (a repeated member: the last one
// wins); unknown members are ignored, absent or null members keep the new-record value. Strings
// accept any scalar (its text form), flags accept booleans and what Text::JsonConvert turns into
// one, `cdnUrls` an array of scalars (a null entry reads as "", which Normalize drops).

#include <optional>
#include <string_view>

#include "update/ResourceServerConfigData.h"

namespace Game::AOT::detail {

// The record; nothing when the text is the JSON literal null. Text that is UTF-16 (a byte-order
// mark, or the NUL bytes ASCII has in UTF-16) is refused with a message that says so. Throws
// Text::JsonError (with line
// and column where known) for malformed text, a root that is not an object, or a member of the
// wrong kind; the message names the member.
std::optional<ResourceServerConfigData> ReadConfigRecord(std::string_view text);

// Cleans a record read from the built-in launch file, in place, and returns it (the body of the
// private ResourceServerConfig::Normalize): every `cdnUrls` entry loses surrounding white space
// (the Unicode White_Space set of platform/text/WhiteSpace.h) and then its trailing "/"; blank
// entries are dropped, the order kept; an empty `remoteConfigFileName` becomes "app_config.json".
ResourceServerConfigData& NormalizeConfigRecord(ResourceServerConfigData& raw);

}  // namespace Game::AOT::detail
