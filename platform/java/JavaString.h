#pragma once
// Java strings to and from UTF-8 text. Conversion goes through UTF-16 (not JNI's modified UTF-8),
// so characters outside the BMP and U+0000 survive the trip; invalid UTF-8 becomes U+FFFD.

#include <jni.h>

#include <string>
#include <string_view>

#include "platform/java/LocalRef.h"

namespace Java {

class JavaString final {
public:
    // A new Java string (local reference of the calling thread). Throws JavaException on failure.
    [[nodiscard]] static LocalRef<jstring> FromUtf8(JNIEnv* env, std::string_view text);
    // The text of a Java string; "" for null.
    static std::string ToUtf8(JNIEnv* env, jstring text);
};

}  // namespace Java
