#pragma once
// VersionFile: the package version file "<package>.version" at a CDN root (and in the built-in
// package): the version text, optionally followed by white space or a line break.
//
// A version names a folder, so it is validated before it becomes a path: 1 to 64 characters from
// letters, digits, ".", "_" and "-", and neither "." nor "..".

#include <stdexcept>
#include <string>
#include <string_view>

namespace Assets {

class VersionFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class VersionFile final {
public:
    static constexpr size_t MaxVersionLength = 64;

    // The version in `bytes` (surrounding white space dropped). Throws VersionFileError
    // "<source>: <reason>" for an empty or invalid version. Accepts any bytes.
    static std::string Parse(std::string_view bytes, std::string_view source);
    static bool IsValidVersion(std::string_view version);
    // "<package>.version".
    static std::string FileName(std::string_view packageName);
};

}  // namespace Assets
