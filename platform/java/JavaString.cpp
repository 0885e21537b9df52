/*
 * Converts text between UTF-8 and Java strings by way of a UTF-16 buffer, using the helpers in
 * detail.
 */
#include "platform/java/JavaString.h"

#include "platform/java/Env.h"
#include "platform/java/detail/Utf16.h"

namespace Java {

LocalRef<jstring> JavaString::FromUtf8(JNIEnv* env, std::string_view text) {
    std::u16string units = detail::Utf8ToUtf16(text);
    jstring made = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    // Checked before the result is wrapped, since a failed NewString returns null and leaves an
    // exception pending.
    Env::Check(env);
    return LocalRef<jstring>(env, made);
}

std::string JavaString::ToUtf8(JNIEnv* env, jstring text) {
    if (text == nullptr) return {};
    jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length), u'\0');
    // Copies the units into our own buffer, so there is nothing to release afterwards.
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    return detail::Utf16ToUtf8(units);
}

}  // namespace Java
