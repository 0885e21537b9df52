#pragma once
// A Java exception turned into a C++ error. Type() is the Java class ("java.lang.IllegalStateException"),
// Message() the Java message (empty when it had none), JavaStack() the Java stack trace as Java
// prints it. FullText() (and so Engine::ErrorText) gives the type, the message, the C++ place and
// the Java stack.

#include <jni.h>

#include <string>

#include "platform/engine/Errors.h"

namespace Java {

class JavaException final : public Engine::Error {
public:
    JavaException(std::string javaClass, std::string message, std::string javaStack,
                  Engine::SourceLocation where = Engine::SourceLocation::current());

    // Reads class, message and stack of `thrown`. No Java exception may be pending when called.
    static JavaException FromThrowable(JNIEnv* env, jthrowable thrown,
                                       Engine::SourceLocation where = Engine::SourceLocation::current());

    const std::string& JavaClass() const noexcept { return Type(); }
    const std::string& JavaStack() const noexcept { return javaStack_; }
    std::string FullText() const override;

private:
    std::string javaStack_;
};

}  // namespace Java
