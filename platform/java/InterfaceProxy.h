#pragma once
// A C++ object exposed to Java as an implementation of a Java interface. The Java object is a
// java.lang.reflect.Proxy whose handler (tarmac.java.NativeInvocationHandler, java/) has a native
// invoke: each interface call reaches the handler routed under the method's name, synchronously
// on the Java thread that made the call.
//
//   class Listener final : public Java::InterfaceProxy {
//   public:
//       Listener() : InterfaceProxy("com.example.Listener") {
//           Route("onDone", [this](const Java::ProxyCall& call) { OnDone(call.Arg(0)); });
//       }
//   };
//   auto listener = std::make_shared<Listener>();
//   api.setListener(listener->JavaObject());
//
// Lifetime: create it with std::make_shared (JavaObject throws otherwise). Java may keep the proxy
// longer than C++ keeps the object; calls that arrive after the object died do nothing and return
// null, and a call in progress keeps the object alive until it returns.
// Threads: handlers run on SDK/Java threads, possibly several at once; Route only in the constructor.
// A C++ exception escaping a handler becomes a java.lang.RuntimeException in the caller, whose
// message is the error's full text, character for character.
// Unrouted methods return null; hashCode, equals and toString answer by identity.

#include <jni.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/java/GlobalRef.h"
#include "platform/java/LocalRef.h"

namespace Java {

namespace detail {
struct ProxyDispatcher;
}

// The arguments of one proxied call, valid during the call only.
class ProxyCall final {
public:
    ProxyCall(JNIEnv* env, jobjectArray args) noexcept : env_(env), args_(args) {}
    JNIEnv* Env() const noexcept { return env_; }
    int Count() const noexcept;
    // Argument i as a local reference (null when absent or out of range).
    LocalRef<jobject> Arg(int i) const;

private:
    JNIEnv* env_;
    jobjectArray args_;
};

class InterfaceProxy : public std::enable_shared_from_this<InterfaceProxy> {
public:
    using Handler = std::function<void(const ProxyCall&)>;

    virtual ~InterfaceProxy();
    InterfaceProxy(const InterfaceProxy&) = delete;
    InterfaceProxy& operator=(const InterfaceProxy&) = delete;

    // The Java object implementing the interface, made on first use. Throws JavaException when the
    // interface or the handler class cannot be opened, VmUnavailableError without a VM.
    const GlobalRef& JavaObject();
    const std::string& InterfaceName() const noexcept { return interfaceName_; }

protected:
    explicit InterfaceProxy(std::string interfaceName);
    void Route(std::string method, Handler handler);

private:
    friend struct detail::ProxyDispatcher;

    std::string interfaceName_;
    std::map<std::string, Handler, std::less<>> routes_;
    std::mutex mutex_;  // guards javaObject_ creation
    GlobalRef javaObject_;
    int64_t handle_ = 0;
};

}  // namespace Java
