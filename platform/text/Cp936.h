#pragma once
// Code page 936 (simplified Chinese, the Windows mapping) through ICU's "windows-936" converter.
//
//   std::string bytes = Text::Cp936::Encode("中文");     // two bytes per Han character
//   std::string utf8  = Text::Cp936::Decode(bytes);
//
// The Windows mapping matters: 0x80 is the euro sign and the user-defined areas map into the
// private-use area, which the mojibake repair relies on. Both directions throw std::runtime_error
// when the converter is unavailable (Available() tells beforehand); they never throw for content.

#include <string>
#include <string_view>

namespace Text {

class Cp936 final {
public:
    Cp936() = delete;

    static bool Available() noexcept;
    // UTF-8 in (invalid bytes count as U+FFFD), code page 936 bytes out; a character the code page
    // cannot represent becomes "?".
    static std::string Encode(std::string_view utf8);
    // Code page 936 bytes in, UTF-8 out; bytes that form no character become U+FFFD.
    static std::string Decode(std::string_view bytes);
};

}  // namespace Text
