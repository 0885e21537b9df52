/*
 * Calls a Java instance method by name, picking the overload at run time through
 * java.lang.reflect. CallVoid walks the target's public methods, lets Fit score each parameter
 * against its argument, and keeps the candidate with the highest sum. Convert then turns the
 * arguments into jvalues for that candidate, relying on Fit having accepted each pair, and the
 * call goes out through the JNI function matching the return type. The reflection classes and
 * method ids are looked up once and shared by all calls. Env::Check follows the reflective calls
 * because most JNI functions must not run while a Java exception is pending.
 */
#include "platform/java/MethodCall.h"

#include <string>
#include <vector>

#include "platform/engine/Errors.h"
#include "platform/java/Env.h"
#include "platform/java/GlobalRef.h"
#include "platform/java/JavaString.h"
#include "platform/java/LocalRef.h"
#include "platform/java/detail/Boxing.h"

namespace Java {
namespace {

// Classes and method ids of java.lang.reflect, looked up once. Ids stay valid for the VM's life;
// the classes are held by global references so they cannot be unloaded.
struct Reflection {
    // The method ids below depend on these classes staying loaded.
    GlobalRef classClass, methodClass, stringClass, modifierClass;
    // getName belongs to Method and classGetName to Class; an id must only be used on objects of
    // the class it was looked up on.
    jmethodID getMethods, getName, getParameterTypes, getReturnType, getModifiers, isPrimitive, isInstance,
        isAssignableFrom, classGetName;
    // A static method of Modifier, so it is called on modifierClass and not on an object.
    jmethodID isStatic;

    explicit Reflection(JNIEnv* env) {
        // The local reference goes away when the lambda returns; only the global one is kept,
        // which other threads may use as well.
        auto open = [env](const char* name) {
            LocalRef<jclass> local(env, env->FindClass(name));
            Env::Check(env);
            return GlobalRef::FromLocal(env, local.Get());
        };
        classClass = open("java/lang/Class");
        methodClass = open("java/lang/reflect/Method");
        stringClass = open("java/lang/String");
        modifierClass = open("java/lang/reflect/Modifier");
        auto cls = [](const GlobalRef& r) { return static_cast<jclass>(r.Get()); };
        auto method = [env](jclass c, const char* name, const char* sig) {
            jmethodID id = env->GetMethodID(c, name, sig);
            Env::Check(env);
            return id;
        };
        getMethods = method(cls(classClass), "getMethods", "()[Ljava/lang/reflect/Method;");
        classGetName = method(cls(classClass), "getName", "()Ljava/lang/String;");
        isPrimitive = method(cls(classClass), "isPrimitive", "()Z");
        isInstance = method(cls(classClass), "isInstance", "(Ljava/lang/Object;)Z");
        isAssignableFrom = method(cls(classClass), "isAssignableFrom", "(Ljava/lang/Class;)Z");
        getName = method(cls(methodClass), "getName", "()Ljava/lang/String;");
        getParameterTypes = method(cls(methodClass), "getParameterTypes", "()[Ljava/lang/Class;");
        getReturnType = method(cls(methodClass), "getReturnType", "()Ljava/lang/Class;");
        getModifiers = method(cls(methodClass), "getModifiers", "()I");
        isStatic = env->GetStaticMethodID(cls(modifierClass), "isStatic", "(I)Z");
        Env::Check(env);
    }
};

const Reflection& Reflect(JNIEnv* env) {
    // Initialisation of a function static is thread-safe. If the constructor throws, the static
    // stays uninitialised and the next call tries again.
    static const Reflection* reflection = new Reflection(env);  // one VM per process, never destroyed
    return *reflection;
}

// Class.getName gives dotted names such as "java.lang.String" for classes and plain words such as
// "int" for primitives. Fit, Convert and the return type dispatch compare against exactly these
// forms.
std::string ClassName(JNIEnv* env, const Reflection& r, jobject cls) {
    LocalRef<jstring> name(env, static_cast<jstring>(env->CallObjectMethod(cls, r.classGetName)));
    Env::Check(env);
    return JavaString::ToUtf8(env, name.Get());
}

// How well one argument fits one parameter: 0 no, 1 with widening or boxing, 2 exactly.
int Fit(JNIEnv* env, const Reflection& r, jobject param, const std::string& name, const JavaValue& value) {
    // A primitive parameter can take neither null nor an object, so several cases below need to
    // know this first.
    bool primitive = env->CallBooleanMethod(param, r.isPrimitive) == JNI_TRUE;
    Env::Check(env);
    auto accepts = [&](jobject instance) {
        bool yes = env->CallBooleanMethod(param, r.isInstance, instance) == JNI_TRUE;
        Env::Check(env);
        return yes;
    };
    // True when the parameter can hold the box made for this value: the box class itself or one of
    // the listed supertypes. Boolean is left out for Number because it does not extend it.
    auto box = [&](const char* boxName) {
        return name == boxName || name == "java.lang.Object" || name == "java.io.Serializable" ||
               (name == "java.lang.Number" && std::string_view(boxName) != "java.lang.Boolean");
    };
    switch (value.index()) {
        // Null scores as exact on any reference parameter, so f(String) and f(Integer) tie for a
        // null argument.
        case 0: return primitive ? 0 : 2;
        case 1: return name == "boolean" ? 2 : box("java.lang.Boolean") ? 1 : 0;
        // Widening goes to wider primitives or to Integer's own box, never to another box: an
        // int32 fits long but not java.lang.Long, as in Java itself.
        case 2: return name == "int" ? 2 : (name == "long" || name == "float" || name == "double" || box("java.lang.Integer")) ? 1 : 0;
        // An int64 is not offered to int, so no integer is narrowed on the way to Java.
        case 3: return name == "long" ? 2 : (name == "float" || name == "double" || box("java.lang.Long")) ? 1 : 0;
        case 4: return name == "float" ? 2 : (name == "double" || box("java.lang.Float")) ? 1 : 0;
        case 5: return name == "double" ? 2 : box("java.lang.Double") ? 1 : 0;
        case 6: {
            if (primitive) return 0;
            // Asks whether a String can be assigned to the parameter, which admits types such as
            // CharSequence and Object with score 1.
            bool ok = env->CallBooleanMethod(param, r.isAssignableFrom, r.stringClass.Get()) == JNI_TRUE;
            Env::Check(env);
            return name == "java.lang.String" ? 2 : ok ? 1 : 0;
        }
        default: {
            jobject object = std::get<ObjectArg>(value).ref;
            if (primitive) return 0;
            // A null reference inside an ObjectArg is treated like the null alternative; it must
            // not reach GetObjectClass.
            if (object == nullptr) return 2;
            if (!accepts(object)) return 0;
            LocalRef<jclass> actual(env, env->GetObjectClass(object));
            // Two references to one class can differ as pointers, so identity is asked of the VM.
            // A subclass instance passes isInstance but scores only 1.
            return env->IsSameObject(actual.Get(), param) ? 2 : 1;
        }
    }
}

// Converts one argument to the parameter's type. Objects made here are added to `made` so the
// caller releases them after the call.
jvalue Convert(JNIEnv* env, const std::string& param, const JavaValue& value, std::vector<LocalRef<jobject>>& made) {
    // A jvalue is a union: the member written must be the one the parameter type reads. Pairs that
    // Fit scored 0 are not caught here.
    jvalue out{};
    // Owned before it is stored, so a failing emplace_back still releases the reference.
    auto keep = [&](LocalRef<jobject> object) {
        out.l = object.Get();
        // The jvalue carries the bare reference while `made` owns it, so `made` has to outlive the
        // Java call.
        made.push_back(std::move(object));
        return out;
    };
    // Casts v when the parameter is a numeric primitive, otherwise boxes the unconverted raw
    // value. An int32 of 5 becomes 5.0 in out.d for "double", but an Integer for
    // "java.lang.Object".
    auto number = [&](auto v, const char* box, const char* boxSig, jvalue raw) {
        if (param == "int") out.i = static_cast<jint>(v);
        else if (param == "long") out.j = static_cast<jlong>(v);
        else if (param == "float") out.f = static_cast<jfloat>(v);
        else if (param == "double") out.d = static_cast<jdouble>(v);
        else return keep(detail::Boxed(env, box, boxSig, raw));
        return out;
    };
    switch (value.index()) {
        case 0: out.l = nullptr; return out;
        case 1: {
            jvalue raw{};
            raw.z = std::get<bool>(value) ? JNI_TRUE : JNI_FALSE;
            if (param == "boolean") return raw;
            return keep(detail::Boxed(env, "java/lang/Boolean", "(Z)Ljava/lang/Boolean;", raw));
        }
        case 2: {
            jvalue raw{};
            raw.i = std::get<int32_t>(value);
            return number(raw.i, "java/lang/Integer", "(I)Ljava/lang/Integer;", raw);
        }
        case 3: {
            jvalue raw{};
            raw.j = std::get<int64_t>(value);
            return number(raw.j, "java/lang/Long", "(J)Ljava/lang/Long;", raw);
        }
        case 4: {
            jvalue raw{};
            raw.f = std::get<float>(value);
            return number(raw.f, "java/lang/Float", "(F)Ljava/lang/Float;", raw);
        }
        case 5: {
            jvalue raw{};
            raw.d = std::get<double>(value);
            return number(raw.d, "java/lang/Double", "(D)Ljava/lang/Double;", raw);
        }
        case 6: {
            LocalRef<jstring> text = JavaString::FromUtf8(env, std::get<std::string>(value));
            // Release hands the reference over from the jstring owner to the jobject owner, so it
            // is deleted once.
            return keep(LocalRef<jobject>(env, text.Release()));
        }
        // The caller's reference is borrowed, so it does not go into `made`.
        default: out.l = std::get<ObjectArg>(value).ref; return out;
    }
}

// Gives the call as text for the error message, for example "setValue(int32, string)".
std::string Describe(std::string_view method, std::span<const JavaValue> args) {
    std::string text(method);
    text += "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ", ";
        text += TypeName(args[i]);
    }
    return text + ")";
}

}  // namespace

void MethodCall::CallVoid(jobject target, std::string_view method, std::span<const JavaValue> args) {
    if (target == nullptr) throw Engine::ArgumentNullError("target");
    JNIEnv* env = Env::Current();
    const Reflection& r = Reflect(env);
    LocalRef<jclass> cls(env, env->GetObjectClass(target));
    // Class.getMethods lists the public methods, inherited ones included, in no guaranteed order.
    LocalRef<jobjectArray> methods(env, static_cast<jobjectArray>(env->CallObjectMethod(cls.Get(), r.getMethods)));
    Env::Check(env);

    LocalRef<jobject> best;
    std::vector<std::string> bestParams;
    // Below any valid sum, so that a method without parameters, which scores 0, can still win.
    int bestScore = -1;
    jsize count = env->GetArrayLength(methods.Get());
    for (jsize i = 0; i < count; ++i) {
        LocalRef<jobject> candidate(env, env->GetObjectArrayElement(methods.Get(), i));
        LocalRef<jstring> name(env, static_cast<jstring>(env->CallObjectMethod(candidate.Get(), r.getName)));
        Env::Check(env);
        // The name is compared first, which spares the further reflective calls for most methods
        // of a class.
        if (JavaString::ToUtf8(env, name.Get()) != method) continue;
        jint modifiers = env->CallIntMethod(candidate.Get(), r.getModifiers);
        Env::Check(env);
        bool isStatic = env->CallStaticBooleanMethod(static_cast<jclass>(r.modifierClass.Get()), r.isStatic, modifiers);
        Env::Check(env);
        if (isStatic) continue;
        LocalRef<jobjectArray> params(env, static_cast<jobjectArray>(env->CallObjectMethod(candidate.Get(), r.getParameterTypes)));
        Env::Check(env);
        if (static_cast<size_t>(env->GetArrayLength(params.Get())) != args.size()) continue;
        int score = 0;
        std::vector<std::string> names;
        for (size_t p = 0; p < args.size() && score >= 0; ++p) {
            LocalRef<jobject> param(env, env->GetObjectArrayElement(params.Get(), static_cast<jsize>(p)));
            names.push_back(ClassName(env, r, param.Get()));
            int fit = Fit(env, r, param.Get(), names.back(), args[p]);
            // One misfit sets the sum to -1 and ends the loop, and -1 never beats bestScore. For
            // an int32 and a string, f(int, String) gets 2 + 2 = 4 and f(long, Object) gets 1 + 1
            // = 2, so the first is taken.
            score = fit == 0 ? -1 : score + fit;
        }
        // Strictly greater, so on a tie the method listed first stays.
        if (score > bestScore) {
            bestScore = score;
            // The move keeps this reference past the iteration; losing candidates are deleted as
            // the loop goes on, which limits the local references held.
            best = std::move(candidate);
            bestParams = std::move(names);
        }
    }
    // Reached both when no method has the name and when none with it takes these arguments.
    if (!best) {
        throw Engine::KeyNotFoundError("No public Java method " + Describe(method, args) + " on " +
                                       ClassName(env, r, cls.Get()));
    }

    // Declared before the call and destroyed after it, since `values` holds only bare references
    // to these objects.
    std::vector<LocalRef<jobject>> made;
    std::vector<jvalue> values;
    for (size_t p = 0; p < args.size(); ++p) values.push_back(Convert(env, bestParams[p], args[p], made));
    // Turns the chosen Method object into its id, so no signature string has to be built.
    jmethodID id = env->FromReflectedMethod(best.Get());
    LocalRef<jobject> returnType(env, env->CallObjectMethod(best.Get(), r.getReturnType));
    Env::Check(env);
    std::string returns = ClassName(env, r, returnType.Get());
    // The JNI call must match the method's return type, even though the result is dropped.
    if (returns == "void") env->CallVoidMethodA(target, id, values.data());
    else if (returns == "boolean") env->CallBooleanMethodA(target, id, values.data());
    else if (returns == "byte") env->CallByteMethodA(target, id, values.data());
    else if (returns == "char") env->CallCharMethodA(target, id, values.data());
    else if (returns == "short") env->CallShortMethodA(target, id, values.data());
    else if (returns == "int") env->CallIntMethodA(target, id, values.data());
    else if (returns == "long") env->CallLongMethodA(target, id, values.data());
    else if (returns == "float") env->CallFloatMethodA(target, id, values.data());
    else if (returns == "double") env->CallDoubleMethodA(target, id, values.data());
    else {
        // The result is an unowned local reference. Deleting it before the check is allowed even
        // with an exception pending.
        jobject result = env->CallObjectMethodA(target, id, values.data());
        if (result != nullptr) env->DeleteLocalRef(result);
    }
    // An exception thrown by the called method surfaces here.
    Env::Check(env);
}

}  // namespace Java
