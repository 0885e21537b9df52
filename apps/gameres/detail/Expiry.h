#pragma once
// How long a new version record stays valid (freeze protection). Internal to apps/gameres.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/assets/VersionRecord.h"

namespace GameRes::detail {

// Longest validity the tool signs: ten years.
constexpr int64_t MaxValiditySeconds = 3650LL * 24 * 3600;

// "<n>d" or "<n>h" (days or hours, n a whole number) as seconds, from one hour to
// MaxValiditySeconds. Throws std::runtime_error naming the text.
int64_t ParseValidity(const std::string& text);

// The expiry of a record signed at `now`: `validity` from now when given, none with `noExpiry`,
// and otherwise the validity period of the current record (expires - issued), so a refresh or a
// new build keeps a package's freeze protection without restating it.
std::optional<int64_t> ResolveExpiry(const std::string& validity, bool noExpiry,
                                     const std::optional<Assets::VersionRecord>& current, int64_t now);

}  // namespace GameRes::detail
