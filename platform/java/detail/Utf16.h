#pragma once
// Internal: UTF-8 <-> UTF-16 for Java strings. JNI's own "UTF" functions speak modified UTF-8,
// which differs for U+0000 and for characters outside the BMP (emoji in player names), so the
// bridge always goes through UTF-16. Invalid input never fails: bad UTF-8 sequences and lone
// surrogates become U+FFFD.

#include <string>
#include <string_view>

namespace Java::detail {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Whether `name` can go to JNI's name-taking functions (FindClass, GetFieldID, ...) unchanged:
// they read modified UTF-8, so the name must be valid UTF-8 without U+0000 and without characters
// outside the BMP. Android's CheckJNI aborts the process on anything else.
bool IsJniSafeName(std::string_view name);

}  // namespace Java::detail
