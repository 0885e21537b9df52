#pragma once
// SingletonBehaviour<T>: the single component of type T in the scenes, surviving scene loads.
//
//   class AudioHub final : public Core::SingletonBehaviour<AudioHub> { ... };
//   AudioHub::Instance().Play(...);     // finds an active one or creates "AudioHub"
//
// The first T to wake becomes the instance and is kept across scene loads; a later duplicate
// destroys its own object when it wakes. Destroying the instance's object makes HasInstance()
// false; the next Instance() finds or creates another. Subclasses that override OnWake or
// OnDestroyed must call the base version: the registration lives there. Main thread only.

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/World.h"

namespace Core {

template <typename T>
class SingletonBehaviour : public Engine::Component {
public:
    // The instance: the registered one, else the first active T in the loaded scenes, else a new
    // object named after T (without namespace) with a T added, kept across scene loads.
    static T& Instance() {
        static_assert(std::is_base_of_v<SingletonBehaviour<T>, T>,
                      "T must derive from SingletonBehaviour<T> (name the subclass itself).");
        if (T* present = sInstance.Get()) return *present;
        if (T* found = Engine::World::FindObjectOfType<T>()) {
            sInstance = found;
            return *found;
        }
        auto object = Engine::GameObject::Create(SimpleTypeName());
        // Adding wakes the component, which registers it through OnWake.
        T& created = object->template AddComponent<T>();
        sInstance = &created;
        object->DontDestroyOnLoad();
        return created;
    }
    // Never creates or searches; a destroyed instance counts as absent.
    static bool HasInstance() { return sInstance.IsPresent(); }

protected:
    SingletonBehaviour() = default;

    virtual void OnWake() {
        T* self = static_cast<T*>(this);
        if (!sInstance) {
            sInstance = self;
            gameObject().DontDestroyOnLoad();
        } else if (sInstance.Get() != self) {
            Engine::GameObject::Destroy(gameObject());  // the later duplicate goes
        }
    }
    virtual void OnDestroyed() {
        // During destruction presence tests are already false, so compare the target itself.
        if (sInstance.Weak().lock().get() == static_cast<T*>(this)) sInstance.Reset();
    }

private:
    void Awake() final { OnWake(); }
    void OnDestroy() final { OnDestroyed(); }

    static std::string SimpleTypeName() {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> demangled(
            abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
        std::string name = status == 0 && demangled ? demangled.get() : typeid(T).name();
        if (const auto angle = name.find('<'); angle != std::string::npos) name.resize(angle);
        if (const auto colons = name.rfind("::"); colons != std::string::npos) name = name.substr(colons + 2);
        return name;
    }

    static inline Engine::Handle<T> sInstance;
};

}  // namespace Core
