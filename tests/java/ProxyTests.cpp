/*
 * Drives calls from Java into C++ objects: a proxy subclass routes a Java method name to a lambda,
 * and JavaObject() gives the Java object that stands for it. CallStatic hands that object to a
 * Java helper, which calls back through it and returns a string the tests compare. With
 * greetOnNewThread the handler runs on a different thread from the test's, so data shared with it
 * sits behind a mutex or an atomic. A proxy must be owned by a shared_ptr before JavaObject() is
 * called.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "JavaVmFixture.h"
#include "platform/engine/Errors.h"
#include "platform/java/InterfaceProxy.h"
#include "platform/java/JavaClass.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaString.h"

namespace {

class Greeter final : public Java::InterfaceProxy {
public:
    Greeter() : InterfaceProxy("tarmac.test.Greeter") {
        Route("greet", [this](const Java::ProxyCall& call) {
            // Held while the handler throws too; unwinding releases it, so the test can still take
            // the lock afterwards.
            std::lock_guard lock(mutex);
            thread = std::this_thread::get_id();
            // With any other argument count, greeted keeps its previous value, and the check for
            // "throw" below looks at that value.
            if (call.Count() == 1) {
                auto who = call.Arg(0);
                greeted = Java::JavaString::ToUtf8(call.Env(), static_cast<jstring>(who.Get()));
            }
            if (greeted == "throw") throw Engine::InvalidOperationError("handler refused");
        });
    }
    std::mutex mutex;
    std::string greeted;
    // A default id means no thread, so it tells the test whether greet ever arrived.
    std::thread::id thread;
};

// Leaving out who picks the one-parameter Java signature. An empty string still counts as given
// and goes to Java as a string.
std::string CallStatic(const char* method, jobject greeter, const std::optional<std::string>& who = std::nullopt) {
    JNIEnv* env = Java::Env::Current();
    auto helper = Java::JavaClass::Open("tarmac.test.Helper");
    jvalue args[2]{};
    args[0].l = greeter;
    Java::LocalRef<jstring> name;
    if (who) {
        // The argument array only borrows this reference, so name is declared outside the block
        // and outlives the call.
        name = Java::JavaString::FromUtf8(env, *who);
        args[1].l = name.Get();
        auto out = helper.CallStaticObjectMethod(method, "(Ltarmac/test/Greeter;Ljava/lang/String;)Ljava/lang/String;",
                                                 {args[0], args[1]});
        return Java::JavaString::ToUtf8(env, static_cast<jstring>(out.Get()));
    }
    auto out = helper.CallStaticObjectMethod(method, "(Ltarmac/test/Greeter;)Ljava/lang/String;", {args[0]});
    return Java::JavaString::ToUtf8(env, static_cast<jstring>(out.Get()));
}

class InterfaceProxyTest : public JavaVmTest {};

TEST_F(InterfaceProxyTest, JavaCallsReachTheRoutedHandlerOnTheJavaThread) {
    auto greeter = std::make_shared<Greeter>();
    jobject object = greeter->JavaObject().Get();
    EXPECT_EQ(CallStatic("greetOnNewThread", object, "世界"), "ok");
    std::lock_guard lock(greeter->mutex);
    EXPECT_EQ(greeter->greeted, "世界");
    // The first check rules out a handler run on the test's own thread, the second a handler that
    // never ran.
    EXPECT_NE(greeter->thread, std::this_thread::get_id());
    EXPECT_NE(greeter->thread, std::thread::id());
}

TEST_F(InterfaceProxyTest, ObjectMethodsAnswerByIdentityAndUnroutedMethodsGiveNull) {
    auto greeter = std::make_shared<Greeter>();
    jobject object = greeter->JavaObject().Get();
    // Greeter routes only greet, so these answers come from the proxy itself and not from a
    // handler.
    EXPECT_EQ(CallStatic("describe", object), "Proxy[tarmac.test.Greeter]|true|true|false");
    EXPECT_EQ(CallStatic("unrouted", object), "null");
}

TEST_F(InterfaceProxyTest, HandlerExceptionBecomesARuntimeExceptionInJava) {
    auto greeter = std::make_shared<Greeter>();
    std::string outcome = CallStatic("greetOnNewThread", greeter->JavaObject().Get(), "throw");
    EXPECT_EQ(outcome.rfind("java.lang.RuntimeException: InvalidOperationError: handler refused", 0), 0u) << outcome;
}

TEST_F(InterfaceProxyTest, HandlerExceptionTextReachesJavaUnchanged) {
    // The text a handler's error carries comes from game data (names, server messages): it must
    // arrive as the same characters, also beyond the BMP and with U+0000 in it.
    class Refuser final : public Java::InterfaceProxy {
    public:
        Refuser() : InterfaceProxy("tarmac.test.Greeter") {
            Route("greet", [](const Java::ProxyCall& call) {
                auto who = call.Arg(0);
                // Echoes the argument, so each text crosses from Java to C++ and back again inside
                // the exception.
                throw Engine::InvalidOperationError("refused " +
                                                    Java::JavaString::ToUtf8(call.Env(), static_cast<jstring>(who.Get())));
            });
        }
    };
    auto refuser = std::make_shared<Refuser>();
    struct Case {
        const char* label;
        std::string who;
    };
    // The emoji takes four bytes in UTF-8 and a surrogate pair in Java. The NUL case passes its
    // length, 3, because building from a bare literal would stop after "a".
    const Case cases[] = {
        {"chinese", "角色"},
        {"emoji outside the BMP", "a\xF0\x9F\x98\x80" "b"},
        {"embedded NUL", std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string outcome = CallStatic("greetOnNewThread", refuser->JavaObject().Get(), c.who);
        std::string expected = "java.lang.RuntimeException: InvalidOperationError: refused " + c.who;
        // Compares as many bytes as expected holds, an embedded NUL included, and ignores whatever
        // Java appends after the message.
        EXPECT_EQ(outcome.substr(0, expected.size()), expected);
    }
}

TEST_F(InterfaceProxyTest, CallsAfterTheCppObjectDiedDoNothing) {
    auto greeter = std::make_shared<Greeter>();
    Java::GlobalRef object = greeter->JavaObject();  // Java keeps the proxy, C++ drops the object
    // Drops the only owner, so the Greeter is destroyed here while the Java object lives on
    // through the global reference.
    greeter.reset();
    EXPECT_EQ(CallStatic("greetOnNewThread", object.Get(), "late"), "ok");
    EXPECT_EQ(CallStatic("describe", object.Get()), "Proxy[released]|true|true|false");
}

TEST_F(InterfaceProxyTest, ManyJavaThreadsAtOnceAllArrive) {
    class Counter final : public Java::InterfaceProxy {
    public:
        Counter() : InterfaceProxy("tarmac.test.Greeter") {
            // Handlers may overlap on several Java threads; the atomic add keeps each count
            // without a lock.
            Route("greet", [this](const Java::ProxyCall&) { calls.fetch_add(1); });
        }
        std::atomic<int> calls{0};
    };
    auto counter = std::make_shared<Counter>();
    // The threads can share this handle because it comes from a global reference; a JNI local
    // reference is valid only in the thread that got it.
    jobject object = counter->JavaObject().Get();
    std::vector<std::thread> natives;
    for (int i = 0; i < 4; ++i) {
        natives.emplace_back([object] {
            for (int k = 0; k < 5; ++k) EXPECT_EQ(CallStatic("greetOnNewThread", object, "x"), "ok");
        });
    }
    for (auto& t : natives) t.join();
    // 4 threads times 5 calls make 20, read after the joins so that no call is still under way.
    EXPECT_EQ(counter->calls.load(), 20);
}

TEST_F(InterfaceProxyTest, MisuseIsReported) {
    Greeter onStack;
    EXPECT_THROW(onStack.JavaObject(), Engine::InvalidOperationError);

    class Missing final : public Java::InterfaceProxy {
    public:
        Missing() : InterfaceProxy("com.example.NoSuchListener") {}
    };
    // Constructing with an unknown interface name succeeds; the lookup fails only when the Java
    // object is asked for.
    auto missing = std::make_shared<Missing>();
    EXPECT_THROW(missing->JavaObject(), Java::JavaException);
}

}  // namespace
