/*
 * Exercises the bridge between C++ and a running Java VM: opening classes, calling methods by
 * exact signature or by name, converting strings and exceptions, and keeping references and
 * threads in order. Most checks go through a Java helper class. A call is made on it, and the text
 * it recorded is then read back through a static method, because calls by name return nothing to
 * C++. The class loader and the VM pointer are process-wide, so a test that changes the loader has
 * to put it back. Failed lookups and calls must leave no Java exception pending, since further JNI
 * calls depend on that.
 */
#include <gtest/gtest.h>

#include <thread>

#include "JavaVmFixture.h"
#include "platform/engine/Errors.h"
#include "platform/java/GlobalRef.h"
#include "platform/java/InstanceMethod.h"
#include "platform/java/JavaClass.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaString.h"
#include "platform/java/MethodCall.h"

namespace {

using Java::JavaClass;
using Java::JavaValue;

// Returns the text the helper noted for its latest call, such as "echo:hi". It must be read right
// after the call under test, before another call overwrites it.
std::string Last() {
    JNIEnv* env = Java::Env::Current();
    auto text = JavaClass::Open("tarmac.test.Helper").CallStaticObjectMethod("last", "()Ljava/lang/String;");
    return Java::JavaString::ToUtf8(env, static_cast<jstring>(text.Get()));
}

// A JNI local reference is valid only on its own thread and for a limited time, so the new object
// is handed out as a global reference, made while the local one is still alive.
Java::GlobalRef NewHelper() {
    auto local = JavaClass::Open("tarmac.test.Helper").NewObject();
    return Java::GlobalRef::FromLocal(Java::Env::Current(), local.Get());
}

// Live Java threads that the bridge attached (they carry its thread name).
int NativeThreadCount() {
    auto name = Java::JavaString::FromUtf8(Java::Env::Current(), "tarmac-native");
    // The argument holds a bare reference that it does not own. The string object above must
    // therefore stay alive until the call is done.
    jvalue arg{};
    arg.l = name.Get();
    return JavaClass::Open("tarmac.test.Helper").CallStaticIntMethod("threadCount", "(Ljava/lang/String;)I", {arg});
}

class JavaBridge : public JavaVmTest {};

TEST_F(JavaBridge, OpensClassesWithDotsOrSlashesAndCallsStatics) {
    JNIEnv* env = Java::Env::Current();
    for (const char* name : {"tarmac.test.Helper", "tarmac/test/Helper"}) {
        auto helper = JavaClass::Open(name);
        // Either spelling is accepted, but the name is reported with dots.
        EXPECT_EQ(helper.Name(), "tarmac.test.Helper");
        auto constant = helper.GetStaticObjectField("CONSTANT", "Ljava/lang/String;");
        EXPECT_EQ(Java::JavaString::ToUtf8(env, static_cast<jstring>(constant.Get())), "konst");
    }
    auto created = JavaClass::Open("tarmac.test.Helper").CallStaticObjectMethod("create", "()Ltarmac/test/Helper;");
    EXPECT_TRUE(created);
}

TEST_F(JavaBridge, ClassesLoadThroughAnInstalledClassLoader) {
    JNIEnv* env = Java::Env::Current();
    auto loaderClass = JavaClass::Open("java.lang.ClassLoader");
    auto system = loaderClass.CallStaticObjectMethod("getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    // The loader is kept in static state beyond this statement, which is why it is passed as a
    // global reference.
    JavaClass::SetClassLoader(Java::GlobalRef::FromLocal(env, system.Get()));
    EXPECT_EQ(JavaClass::Open("tarmac/test/Helper").Name(), "tarmac.test.Helper");
    try {
        JavaClass::Open("com.example.NotThere");
        FAIL() << "no exception";
    } catch (const Java::JavaException& e) {
        // With a loader installed the failure is ClassNotFoundException. Without one, the lookup
        // through JNI reports NoClassDefFoundError, as the test for a missing class expects.
        EXPECT_EQ(e.JavaClass(), "java.lang.ClassNotFoundException");  // the loader's own error
    }
    // An empty reference takes the loader out again. Later tests count on the plain JNI lookup and
    // its different exception.
    JavaClass::SetClassLoader(Java::GlobalRef());
    EXPECT_THROW(JavaClass::Open("com.example.NotThere"), Java::JavaException);
}

TEST_F(JavaBridge, ReadsEnumerationConstantsOfNestedNames) {
    auto color = JavaClass::Open("tarmac.test.Color");
    // An enumeration constant is a static field whose type is the enumeration itself, hence the
    // signature. Names must match exactly, and one that does not exist surfaces as a Java
    // exception.
    auto levelUp = color.GetStaticObjectField("levelUp", "Ltarmac/test/Color;");
    EXPECT_TRUE(levelUp);
    EXPECT_THROW((void)color.GetStaticObjectField("blue", "Ltarmac/test/Color;"), Java::JavaException);
    // A nested class is opened with "$".
    EXPECT_NO_THROW(JavaClass::Open("java.util.AbstractMap$SimpleEntry"));
}

TEST_F(JavaBridge, InstanceMethodsAreFoundByExactSignatureOnly) {
    JNIEnv* env = Java::Env::Current();
    auto helper = JavaClass::Open("tarmac.test.Helper");
    struct Case {
        const char* label;
        std::string name;
        std::string signature;
        bool found;
    };
    // JNI takes names as C strings in modified UTF-8, which the last three cases probe. The name
    // with U+0000 is built with an explicit length of 5. Cut off at the zero it would read "echo"
    // and match the real method, so it has to be refused. A static method is not found either,
    // even with the right signature.
    const Case cases[] = {
        {"exact", "echo", "(Ljava/lang/String;)Ljava/lang/String;", true},
        {"another overload", "take", "(J)V", true},
        {"wrong return type", "echo", "(Ljava/lang/String;)V", false},
        {"static method", "roundTrip", "(Ljava/lang/String;)Ljava/lang/String;", false},
        {"no such name", "echoes", "()V", false},
        {"name beyond the BMP", "echo\U0001F600", "()V", false},
        {"name with U+0000", std::string("echo\0", 5), "(Ljava/lang/String;)Ljava/lang/String;", false},
        {"signature not UTF-8", "echo", "(\xFF)V", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Java::InstanceMethod::Find(env, helper.Get(), c.name, c.signature) != nullptr, c.found);
        EXPECT_FALSE(env->ExceptionCheck());  // a lookup that fails leaves nothing pending
    }
    // The id found is the method: calling it through JNI reaches it.
    auto object = helper.NewObject();
    jmethodID echo = Java::InstanceMethod::Find(env, helper.Get(), "echo", "(Ljava/lang/String;)Ljava/lang/String;");
    auto text = Java::JavaString::FromUtf8(env, "hi");
    Java::LocalRef<jobject> result(env, env->CallObjectMethod(object.Get(), echo, text.Get()));
    // JNI does not throw in C++. A Java exception from the call would stay pending until this
    // check turns it into a C++ one.
    Java::Env::Check(env);
    EXPECT_EQ(Last(), "echo:hi");
}

TEST_F(JavaBridge, MissingClassBecomesJavaExceptionAndLeavesNoPendingException) {
    try {
        JavaClass::Open("com.example.NotThere");
        FAIL() << "no exception";
    } catch (const Java::JavaException& e) {
        // Plain JNI lookup names the class with slashes, so the message is searched for that form.
        EXPECT_EQ(e.JavaClass(), "java.lang.NoClassDefFoundError");
        EXPECT_NE(e.Message().find("com/example/NotThere"), std::string::npos);
    }
    // The exception was moved into C++, so none may be left pending in Java, and the next class
    // must open normally.
    EXPECT_FALSE(Java::Env::Current()->ExceptionCheck());
    EXPECT_NO_THROW(JavaClass::Open("tarmac.test.Helper"));
}

TEST_F(JavaBridge, JavaExceptionCarriesClassMessageAndStack) {
    auto helper = NewHelper();
    try {
        Java::MethodCall::CallVoid(helper.Get(), "fail", {std::string("boom")});
        FAIL() << "no exception";
    } catch (const Java::JavaException& e) {
        EXPECT_EQ(e.JavaClass(), "java.lang.IllegalStateException");
        EXPECT_EQ(e.Message(), "boom");
        EXPECT_NE(e.JavaStack().find("at tarmac.test.Helper.fail"), std::string::npos) << e.JavaStack();
        std::string full = Engine::ErrorText(e);
        // Searching backwards from position 0 can only match at the start, so this tests that the
        // text begins with class and message. The Java stack must follow somewhere after them.
        EXPECT_EQ(full.rfind("java.lang.IllegalStateException: boom", 0), 0u) << full;
        EXPECT_NE(full.find("at tarmac.test.Helper.fail"), std::string::npos) << full;
    }
}

TEST_F(JavaBridge, CallByNamePicksTheOverloadFromArgumentTypes) {
    auto helper = NewHelper();
    struct Case {
        const char* label;
        const char* method;
        std::vector<JavaValue> args;
        std::string expected;
    };
    // An exact match wins: int32 5 goes to the int overload although a long one exists. 1 shifted
    // left by 40 is 1099511627776, too large for 32 bits, so it shows that the long overload got
    // the full value. Where no exact type fits, numbers and booleans are boxed for an Object
    // parameter, and an int is widened to a double. A monostate stands for null.
    std::vector<Case> cases = {
        {"text", "take", {std::string("abc")}, "String:abc"},
        {"int32", "take", {int32_t{5}}, "int:5"},
        {"int64", "take", {int64_t{1} << 40}, "long:1099511627776"},
        {"object of the exact class", "take", {Java::ObjectArg{helper.Get()}}, "Helper:true"},
        {"null to a String", "takeText", {std::monostate{}}, "text:null"},
        {"int32 boxed for Object", "takeObject", {int32_t{7}}, "object:java.lang.Integer=7"},
        {"text for Object", "takeObject", {std::string("x")}, "object:java.lang.String=x"},
        {"bool boxed for Object", "takeObject", {true}, "object:java.lang.Boolean=true"},
        {"int32 widened to double", "takeDouble", {int32_t{2}}, "double:2.0"},
        {"bool and float", "pair", {true, 1.5f}, "pair:true,1.5"},
        {"no arguments", "none", {}, "none"},
        {"non-void result is dropped", "echo", {std::string("hi")}, "echo:hi"},
        {"primitive result is dropped", "length", {std::string("four")}, "length:4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Methods that return something are accepted too. Their result is dropped, so the recorded
        // text is the only proof of the call.
        Java::MethodCall::CallVoid(helper.Get(), c.method, c.args);
        EXPECT_EQ(Last(), c.expected);
    }
}

TEST_F(JavaBridge, CallByNameWithoutAFittingMethodThrowsKeyNotFound) {
    auto helper = NewHelper();
    struct Case {
        const char* label;
        const char* method;
        std::vector<JavaValue> args;
    };
    // Conversions have limits: text is not parsed into a number, and null does not become a zero
    // for a primitive parameter.
    std::vector<Case> cases = {
        {"unknown name", "nothing", {}},
        {"wrong count", "none", {int32_t{1}}},
        {"text for double", "takeDouble", {std::string("1")}},
        {"null for a primitive", "takeDouble", {std::monostate{}}},
        {"static methods are not instance calls", "create", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(Java::MethodCall::CallVoid(helper.Get(), c.method, c.args), Engine::KeyNotFoundError);
        // The search for a fitting method must not leave a Java exception behind when it finds
        // none.
        EXPECT_FALSE(Java::Env::Current()->ExceptionCheck());
    }
    // A null target is reported as a bad argument, even though the method name exists on the
    // helper.
    EXPECT_THROW(Java::MethodCall::CallVoid(nullptr, "none", {}), Engine::ArgumentNullError);
}

TEST_F(JavaBridge, StringsSurviveTheRoundTripBeyondModifiedUtf8) {
    JNIEnv* env = Java::Env::Current();
    auto helper = JavaClass::Open("tarmac.test.Helper");
    struct Case {
        const char* label;
        std::string in;
        std::string out;
        int units;
    };
    // The units are UTF-16 code units as Java counts them. The emoji takes a surrogate pair, so
    // with the "a" before it the length is 3. The invalid byte becomes U+FFFD, one unit, and comes
    // back as the three bytes EF BF BD. The literal is split before "b" because the hex escape
    // would otherwise take that letter as another digit.
    std::vector<Case> cases = {
        {"ascii", "abc", "abc", 3},
        {"chinese", "角色名", "角色名", 3},
        {"emoji outside the BMP", "a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80", 3},
        {"embedded NUL", std::string("a\0b", 3), std::string("a\0b", 3), 3},
        {"invalid byte", "a\xFF" "b", "a\xEF\xBF\xBD" "b", 3},
        {"empty", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto text = Java::JavaString::FromUtf8(env, c.in);
        jvalue arg{};
        arg.l = text.Get();
        EXPECT_EQ(helper.CallStaticIntMethod("codeUnits", "(Ljava/lang/String;)I", {arg}), c.units);
        auto back = helper.CallStaticObjectMethod("roundTrip", "(Ljava/lang/String;)Ljava/lang/String;", {arg});
        EXPECT_EQ(Java::JavaString::ToUtf8(env, static_cast<jstring>(back.Get())), c.out);
    }
    // A null Java string reads as empty text instead of causing an error.
    EXPECT_EQ(Java::JavaString::ToUtf8(env, nullptr), "");
}

TEST_F(JavaBridge, NativeThreadsAreAttachedOnDemandAndDetachedWhenTheyEnd) {
    auto count = NativeThreadCount;
    // The comparison is relative, since threads attached earlier may still be alive.
    int before = count();
    int during = -1;
    std::thread worker([&] {
        JNIEnv* env = Java::Env::Current();
        EXPECT_EQ(env, Java::Env::Current());  // the same env on the second call
        // The count runs on the worker itself, which is attached by then, so it must see one
        // thread more than before.
        during = count();
    });
    // Joining waits for the thread's per-thread objects to be destroyed, which includes the
    // detaching. It also makes the plain variable written by the worker ready to read.
    worker.join();
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(count(), before);
}

// A per-thread cache of a Java object, filled on first use: the cache is looked at before the
// thread is attached, so it dies after the bridge's own per-thread record when the thread ends.
Java::GlobalRef& ThreadCachedHelper() {
    thread_local Java::GlobalRef cached;
    // The check runs the first time on an empty reference, before any bridge call on this thread.
    // Per-thread objects are destroyed in reverse order of construction, so creating this one
    // first makes it the last to go.
    if (!cached) {
        auto local = JavaClass::Open("tarmac.test.Helper").NewObject();
        cached = Java::GlobalRef::FromLocal(Java::Env::Current(), local.Get());
    }
    return cached;
}

TEST_F(JavaBridge, AThreadEndsDetachedAlsoWhenItsLastReferenceDiesAtItsEnd) {
    auto count = NativeThreadCount;
    int before = count();
    // A new thread starts with an empty cache and fills it here. Releasing the cached reference at
    // the thread's end needs the VM once more, and that must not leave the thread attached.
    std::thread([] { EXPECT_TRUE(ThreadCachedHelper()); }).join();
    EXPECT_EQ(count(), before);
}

TEST_F(JavaBridge, AnExistingVmCanBeHandedIn) {
    JavaVM* vm = Java::VmHost::Get();
    // The VM handed in is the one already running, so the other tests are not affected.
    Java::VmHost::SetJavaVM(vm);  // what an Android host does from JNI_OnLoad
    EXPECT_EQ(Java::VmHost::Get(), vm);
    EXPECT_TRUE(Java::VmHost::IsAvailable());
    EXPECT_NO_THROW(JavaClass::Open("tarmac.test.Helper"));
}

TEST_F(JavaBridge, GlobalRefsCopyMoveAndDieOnAnyThread) {
    JNIEnv* env = Java::Env::Current();
    Java::GlobalRef original = NewHelper();
    Java::GlobalRef copy = original;
    // A copy holds a global reference of its own to the same object. The handles therefore differ,
    // and JNI has to be asked whether the objects are the same.
    EXPECT_NE(copy.Get(), original.Get());
    EXPECT_TRUE(env->IsSameObject(copy.Get(), original.Get()));
    Java::GlobalRef moved = std::move(copy);
    // Moving passes the reference on and leaves the source empty, so it is released once.
    EXPECT_FALSE(copy);
    EXPECT_TRUE(env->IsSameObject(moved.Get(), original.Get()));
    // The reference is released on a thread that has made no bridge call before. The lambda is
    // mutable because Reset changes the captured reference.
    std::thread([ref = std::move(moved)]() mutable { ref.Reset(); }).join();
    // Releasing the copy's reference must not touch the original's, which is still a valid global
    // one.
    EXPECT_EQ(env->GetObjectRefType(original.Get()), JNIGlobalRefType);
}

}  // namespace
