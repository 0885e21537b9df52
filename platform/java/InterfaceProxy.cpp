#include "platform/java/InterfaceProxy.h"

#include <atomic>
#include <unordered_map>

#include "platform/engine/Errors.h"
#include "platform/java/Env.h"
#include "platform/java/JavaClass.h"
#include "platform/java/JavaString.h"
#include "platform/java/detail/Boxing.h"

namespace Java {

namespace detail {
// Routes a call of the native invoke to the live C++ object, if any.
struct ProxyDispatcher {
    static jobject Dispatch(JNIEnv* env, jlong handle, jobject proxy, std::string_view method, jobjectArray args);
};
}  // namespace detail

namespace {

constexpr const char* HandlerClass = "tarmac.java.NativeInvocationHandler";

// Handles given to Java are keys into this registry, never raw pointers: a Java call may arrive
// after the C++ object died, and then finds nothing.
struct Registry {
    std::mutex mutex;
    std::unordered_map<int64_t, std::weak_ptr<InterfaceProxy>> live;
    std::atomic<int64_t> next{1};
};

Registry& Proxies() {
    static Registry* registry = new Registry();  // Java threads may call in during exit
    return *registry;
}

// Raises a java.lang.RuntimeException in the calling Java thread for a C++ error that left a
// handler (null: one of no known kind), unless a Java exception is pending already. The message
// goes through a Java string built from UTF-16: ThrowNew reads modified UTF-8, which would garble
// characters beyond the BMP and cut the text at U+0000.
void RaiseInJava(JNIEnv* env, const std::exception* error) noexcept {
    if (env->ExceptionCheck()) return;
    try {
        std::string text = error != nullptr ? Engine::ErrorText(*error) : "unknown C++ exception in a proxy handler";
        LocalRef<jclass> runtime(env, env->FindClass("java/lang/RuntimeException"));
        Env::Check(env);
        jmethodID init = env->GetMethodID(runtime.Get(), "<init>", "(Ljava/lang/String;)V");
        Env::Check(env);
        LocalRef<jstring> message = JavaString::FromUtf8(env, text);
        LocalRef<jthrowable> thrown(env, static_cast<jthrowable>(env->NewObject(runtime.Get(), init, message.Get())));
        Env::Check(env);
        if (env->Throw(thrown.Get()) == JNI_OK) return;
    } catch (...) {
        // Falls through to the plain exception below.
    }
    // The exception could not be built (out of memory, most likely): the Java caller must still
    // see a failure, never a null result that looks like success.
    if (env->ExceptionCheck()) return;
    LocalRef<jclass> runtime(env, env->FindClass("java/lang/RuntimeException"));
    if (runtime) env->ThrowNew(runtime.Get(), "C++ exception in a proxy handler");
}

jobject JNICALL NativeInvoke(JNIEnv* env, jobject self, jobject proxy, jobject method, jobjectArray args) {
    try {
        LocalRef<jclass> handlerClass(env, env->GetObjectClass(self));
        jfieldID field = env->GetFieldID(handlerClass.Get(), "handle", "J");
        Env::Check(env);
        jlong handle = env->GetLongField(self, field);
        LocalRef<jclass> methodClass(env, env->GetObjectClass(method));
        jmethodID getName = env->GetMethodID(methodClass.Get(), "getName", "()Ljava/lang/String;");
        Env::Check(env);
        LocalRef<jstring> name(env, static_cast<jstring>(env->CallObjectMethod(method, getName)));
        Env::Check(env);
        return detail::ProxyDispatcher::Dispatch(env, handle, proxy, JavaString::ToUtf8(env, name.Get()), args);
    } catch (const std::exception& e) {
        RaiseInJava(env, &e);
    } catch (...) {
        RaiseInJava(env, nullptr);
    }
    return nullptr;
}

// Registers the native invoke once per process (the one VM); returns the handler class.
const JavaClass& HandlerClassRegistered() {
    static const JavaClass* registered = [] {
        JavaClass cls = JavaClass::Open(HandlerClass);
        JNIEnv* env = Env::Current();
        JNINativeMethod native{const_cast<char*>("invoke"),
                               const_cast<char*>("(Ljava/lang/Object;Ljava/lang/reflect/Method;[Ljava/lang/Object;)Ljava/lang/Object;"),
                               reinterpret_cast<void*>(&NativeInvoke)};
        env->RegisterNatives(cls.Get(), &native, 1);
        Env::Check(env);
        return new JavaClass(std::move(cls));
    }();
    return *registered;
}

}  // namespace

int ProxyCall::Count() const noexcept { return args_ == nullptr ? 0 : env_->GetArrayLength(args_); }

LocalRef<jobject> ProxyCall::Arg(int i) const {
    if (args_ == nullptr || i < 0 || i >= Count()) return {};
    return LocalRef<jobject>(env_, env_->GetObjectArrayElement(args_, i));
}

InterfaceProxy::InterfaceProxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}

InterfaceProxy::~InterfaceProxy() {
    if (handle_ != 0) {
        auto& registry = Proxies();
        std::lock_guard lock(registry.mutex);
        registry.live.erase(handle_);
    }
}

void InterfaceProxy::Route(std::string method, Handler handler) { routes_[std::move(method)] = std::move(handler); }

const GlobalRef& InterfaceProxy::JavaObject() {
    std::lock_guard lock(mutex_);
    if (javaObject_) return javaObject_;
    std::weak_ptr<InterfaceProxy> self = weak_from_this();
    if (self.expired()) throw Engine::InvalidOperationError("An InterfaceProxy must be owned by a std::shared_ptr");

    const JavaClass& handlerClass = HandlerClassRegistered();
    JavaClass iface = JavaClass::Open(interfaceName_);
    JNIEnv* env = Env::Current();

    auto& registry = Proxies();
    int64_t handle = registry.next.fetch_add(1, std::memory_order_relaxed);
    jmethodID ctor = env->GetMethodID(handlerClass.Get(), "<init>", "(J)V");
    Env::Check(env);
    LocalRef<jobject> handler(env, env->NewObject(handlerClass.Get(), ctor, static_cast<jlong>(handle)));
    Env::Check(env);

    LocalRef<jclass> classClass(env, env->FindClass("java/lang/Class"));
    jmethodID getLoader = env->GetMethodID(classClass.Get(), "getClassLoader", "()Ljava/lang/ClassLoader;");
    Env::Check(env);
    LocalRef<jobject> loader(env, env->CallObjectMethod(iface.Get(), getLoader));
    Env::Check(env);
    LocalRef<jobjectArray> interfaces(env, env->NewObjectArray(1, classClass.Get(), iface.Get()));
    Env::Check(env);
    LocalRef<jclass> proxyClass(env, env->FindClass("java/lang/reflect/Proxy"));
    jmethodID newProxy = env->GetStaticMethodID(proxyClass.Get(), "newProxyInstance",
        "(Ljava/lang/ClassLoader;[Ljava/lang/Class;Ljava/lang/reflect/InvocationHandler;)Ljava/lang/Object;");
    Env::Check(env);
    LocalRef<jobject> proxy(env, env->CallStaticObjectMethod(proxyClass.Get(), newProxy, loader.Get(),
                                                             interfaces.Get(), handler.Get()));
    Env::Check(env);

    {
        std::lock_guard registryLock(registry.mutex);
        registry.live[handle] = self;
    }
    handle_ = handle;
    javaObject_ = GlobalRef::FromLocal(env, proxy.Get());
    return javaObject_;
}

jobject detail::ProxyDispatcher::Dispatch(JNIEnv* env, jlong handle, jobject proxy, std::string_view method, jobjectArray args) {
    ProxyCall call(env, args);
    // java.lang.Object's methods reach the handler too; answer them by identity.
    if (method == "hashCode" && call.Count() == 0) {
        LocalRef<jclass> system(env, env->FindClass("java/lang/System"));
        jmethodID identity = env->GetStaticMethodID(system.Get(), "identityHashCode", "(Ljava/lang/Object;)I");
        Env::Check(env);
        jvalue raw{};
        raw.i = env->CallStaticIntMethod(system.Get(), identity, proxy);
        Env::Check(env);
        return detail::Boxed(env, "java/lang/Integer", "(I)Ljava/lang/Integer;", raw).Release();
    }
    if (method == "equals" && call.Count() == 1) {
        jvalue raw{};
        raw.z = env->IsSameObject(proxy, call.Arg(0).Get());
        return detail::Boxed(env, "java/lang/Boolean", "(Z)Ljava/lang/Boolean;", raw).Release();
    }
    std::shared_ptr<InterfaceProxy> target;
    {
        auto& registry = Proxies();
        std::lock_guard lock(registry.mutex);
        if (auto found = registry.live.find(handle); found != registry.live.end()) target = found->second.lock();
    }
    if (method == "toString" && call.Count() == 0) {
        std::string text = "Proxy[" + (target ? target->interfaceName_ : std::string("released")) + "]";
        return JavaString::FromUtf8(env, text).Release();
    }
    if (!target) return nullptr;
    auto route = target->routes_.find(method);
    if (route == target->routes_.end()) return nullptr;
    route->second(call);
    return nullptr;
}

}  // namespace Java
