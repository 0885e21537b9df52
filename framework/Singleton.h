#pragma once
// Singleton<T>: a lazily created single instance of a plain class. The subclass names itself:
//
//   class ConfigManager final : public Core::Singleton<ConfigManager> { ... };
//   ConfigManager::Instance().GetConfig<ItemConfig>(1001);
//
// Instance() creates the object at first use and keeps it until DestroyInstance(), which drops
// it without calling Dispose() (call that first when clean-up is needed); references obtained
// before DestroyInstance() must not be used afterwards. No lock: main thread only, since two
// threads asking at once could create two objects.
//
// Header-only on purpose: hot-update modules derive from it without linking our libraries.

#include <memory>
#include <type_traits>

namespace Core {

template <typename T>
class Singleton {
public:
    virtual ~Singleton() = default;

    static T& Instance() {
        static_assert(std::is_default_constructible_v<T>,
                      "Singleton<T> needs a public constructor without arguments in T.");
        if (!instance) instance = std::make_unique<T>();
        return *instance;
    }
    // Never creates the instance.
    static bool HasInstance() noexcept { return instance != nullptr; }
    // Drops the instance; the next Instance() creates a new one. Dispose() is not called.
    static void DestroyInstance() noexcept { instance.reset(); }

    // Overridable clean-up; empty by default and never called by Singleton itself.
    virtual void Dispose() {}

protected:
    Singleton() = default;

private:
    static inline std::unique_ptr<T> instance;
};

}  // namespace Core
