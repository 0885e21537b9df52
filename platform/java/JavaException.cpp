/*
 * Turns a Java throwable into a C++ error carrying its class name, message and printed stack
 * trace. FromThrowable collects the three parts, with CallStringQuietly and StackTrace doing the
 * calls into Java. A Java failure on the way is cleared and costs only the part being read, so the
 * original error is still reported with what could be learned. FullText later appends the stored
 * trace to the base error's text.
 */
#include "platform/java/JavaException.h"

#include "platform/java/JavaString.h"
#include "platform/java/LocalRef.h"

namespace Java {
namespace {

// Calls a String-returning method; on any failure clears the exception and gives "".
std::string CallStringQuietly(JNIEnv* env, jobject target, jmethodID method) {
    if (method == nullptr) return {};
    LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(target, method)));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {};
    }
    return JavaString::ToUtf8(env, text.Get());
}

std::string StackTrace(JNIEnv* env, jthrowable thrown) {
    // new StringWriter(); thrown.printStackTrace(new PrintWriter(writer)); writer.toString().
    // Every JNI call is checked before the next one: a pending exception makes later calls undefined.
    auto failed = [env] {
        // Asking also clears, so after a true answer the thread can make JNI calls again.
        if (!env->ExceptionCheck()) return false;
        env->ExceptionClear();
        return true;
    };
    // Classes are looked up with plain JNI here, not JavaClass::Open: its failures go through
    // Env::Check, which would call FromThrowable again from within itself.
    LocalRef<jclass> writerClass(env, env->FindClass("java/io/StringWriter"));
    if (failed() || !writerClass) return {};
    LocalRef<jclass> printClass(env, env->FindClass("java/io/PrintWriter"));
    if (failed() || !printClass) return {};
    LocalRef<jclass> throwableClass(env, env->FindClass("java/lang/Throwable"));
    if (failed() || !throwableClass) return {};
    jmethodID writerInit = env->GetMethodID(writerClass.Get(), "<init>", "()V");
    if (failed()) return {};
    jmethodID printInit = env->GetMethodID(printClass.Get(), "<init>", "(Ljava/io/Writer;)V");
    if (failed()) return {};
    jmethodID print = env->GetMethodID(throwableClass.Get(), "printStackTrace", "(Ljava/io/PrintWriter;)V");
    if (failed()) return {};
    jmethodID flush = env->GetMethodID(printClass.Get(), "flush", "()V");
    if (failed()) return {};
    jmethodID toString = env->GetMethodID(writerClass.Get(), "toString", "()Ljava/lang/String;");
    if (failed()) return {};
    LocalRef<jobject> writer(env, env->NewObject(writerClass.Get(), writerInit));
    if (failed() || !writer) return {};
    LocalRef<jobject> printer(env, env->NewObject(printClass.Get(), printInit, writer.Get()));
    if (failed() || !printer) return {};
    env->CallVoidMethod(thrown, print, printer.Get());
    if (failed()) return {};
    env->CallVoidMethod(printer.Get(), flush);
    if (failed()) return {};
    // Read only after the flush, so that the writer holds the whole trace. Trailing line breaks
    // are then dropped, as FullText puts its own break before the trace.
    std::string out = CallStringQuietly(env, writer.Get(), toString);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace

JavaException::JavaException(std::string javaClass, std::string message, std::string javaStack,
                             Engine::SourceLocation where)
    : Engine::Error(std::move(javaClass), std::move(message), where), javaStack_(std::move(javaStack)) {}

// Must be entered with no Java exception pending, since it starts with a class lookup; Env::Check
// clears the exception before calling.
JavaException JavaException::FromThrowable(JNIEnv* env, jthrowable thrown, Engine::SourceLocation where) {
    std::string className = "java.lang.Throwable";
    std::string message;
    auto failed = [env] {
        if (!env->ExceptionCheck()) return false;
        env->ExceptionClear();
        return true;
    };
    LocalRef<jclass> objectClass(env, env->FindClass("java/lang/Object"));
    // From here each step runs only if those before it succeeded. If the lookup of Class fails,
    // say, the exception is cleared, the later lookups are skipped and their ids stay null, the
    // name stays "java.lang.Throwable" and the message stays empty.
    bool ok = !failed() && objectClass;
    LocalRef<jclass> classClass(env, ok ? env->FindClass("java/lang/Class") : nullptr);
    ok = ok && !failed() && classClass;
    LocalRef<jclass> throwableClass(env, ok ? env->FindClass("java/lang/Throwable") : nullptr);
    ok = ok && !failed() && throwableClass;
    jmethodID getClass = ok ? env->GetMethodID(objectClass.Get(), "getClass", "()Ljava/lang/Class;") : nullptr;
    ok = ok && !failed();
    jmethodID getName = ok ? env->GetMethodID(classClass.Get(), "getName", "()Ljava/lang/String;") : nullptr;
    ok = ok && !failed();
    jmethodID getMessage = ok ? env->GetMethodID(throwableClass.Get(), "getMessage", "()Ljava/lang/String;") : nullptr;
    ok = ok && !failed();
    if (ok) {
        LocalRef<jobject> cls(env, env->CallObjectMethod(thrown, getClass));
        if (!failed() && cls) {
            std::string name = CallStringQuietly(env, cls.Get(), getName);
            if (!name.empty()) className = name;
        }
        // Read even when the class name could not be, because failed() has cleared that exception.
        // A getMessage override that throws itself gives an empty message.
        message = CallStringQuietly(env, thrown, getMessage);
    }
    // The trace is tried whether or not the lookups above worked, as it does its own.
    return JavaException(std::move(className), std::move(message), StackTrace(env, thrown), where);
}

std::string JavaException::FullText() const {
    std::string text = Engine::Error::FullText();
    // Without a trace the base text is returned unchanged, with no line break added.
    if (!javaStack_.empty()) text += "\n" + javaStack_;
    return text;
}

}  // namespace Java
