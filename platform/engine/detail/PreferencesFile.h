#pragma once
// Internal: the preferences file format (see Preferences.h), apart from the file system so the
// fuzzer and the tests can drive it on bytes.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Engine::detail {

struct PreferencesFile {
    using Values = std::map<std::string, std::string>;

    static constexpr const char* FileName = "preferences.json";
    // The file is read whole; a larger one is treated as unreadable (preferences are a few texts).
    static constexpr uint64_t MaxFileBytes = 64ull << 20;

    // Reads the file's bytes. A leading UTF-8 byte-order mark is allowed; a repeated key keeps its
    // last value. False, with `error` set and `values` untouched, for anything but a JSON object
    // of strings.
    static bool Parse(std::string_view bytes, Values& values, std::string& error);
    // The file's bytes for `values`; Parse reads them back unchanged.
    static std::string Serialize(const Values& values);
};

}  // namespace Engine::detail
