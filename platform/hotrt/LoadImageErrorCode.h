#pragma once
// LoadImageErrorCode: the result of loading supplementary metadata (AotMetadata). OK is 0; every
// other code has a symbolic name for the log (ToString).

#include <string_view>

namespace HotRuntime {

enum class LoadImageErrorCode : int {
    OK = 0,
    BadImageFormat = 1,        // not a metadata file: wrong magic, truncated, lengths disagree
    UnsupportedVersion = 2,    // a format version this runtime does not read
    ChecksumMismatch = 3,      // the bytes were damaged
    InvalidModuleName = 4,     // empty, too long, or with a NUL, "/" or "\"
    AotAssemblyNotFound = 5,   // consistent mode only: the host has no such ahead-of-time module
};

// "OK", "BadImageFormat", ...; "Unknown(<n>)" for a value outside the enumeration.
std::string_view ToString(LoadImageErrorCode code);

}  // namespace HotRuntime
