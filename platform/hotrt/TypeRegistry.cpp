/*
 * Keeps a process-wide map of types behind one mutex, and a separate per-thread pointer to a list
 * that collects registrations. The module loader sets that pointer around a load, so Register both
 * stores the type and records it for the load in progress. Lookups return shared pointers, so a
 * type already handed out outlives its replacement or removal.
 */
#include "platform/hotrt/TypeRegistry.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/hotrt/detail/RegistrationCapture.h"
#include "platform/text/WhiteSpace.h"

namespace HotRuntime {

namespace detail {

// Returned by reference so that the loader can set and later restore it; null means that no load
// is collecting on this thread.
std::vector<Type>*& CurrentRegistrationCapture() {
    thread_local std::vector<Type>* capture = nullptr;
    return capture;
}

}  // namespace detail

namespace {

struct Registry {
    std::mutex mutex;
    // Keyed by (module, full name); the values are immutable once registered.
    std::map<std::pair<std::string, std::string>, std::shared_ptr<const Type>, std::less<>> types;
};

// Function-local, so registrars of other static objects may run before or after it is built.
Registry& Instance() {
    static Registry registry;
    return registry;
}

}  // namespace

void TypeRegistry::Register(Type type) {
    // The copy must be taken before the type is moved into the map below.
    if (auto* capture = detail::CurrentRegistrationCapture()) capture->push_back(type);
    auto& registry = Instance();
    std::lock_guard lock(registry.mutex);
    auto key = std::make_pair(type.ModuleName(), type.FullName());
    registry.types[std::move(key)] = std::make_shared<const Type>(std::move(type));
}

std::shared_ptr<const Type> TypeRegistry::Find(std::string_view qualifiedName) {
    // Splits at the first comma: "Game.Entry, Game" gives "Game.Entry" and " Game", and the other
    // overload trims the space.
    auto comma = qualifiedName.find(',');
    if (comma == std::string_view::npos) return nullptr;
    return Find(qualifiedName.substr(0, comma), qualifiedName.substr(comma + 1));
}

std::shared_ptr<const Type> TypeRegistry::Find(std::string_view fullName, std::string_view moduleName) {
    fullName = Text::TrimWhiteSpace(fullName);
    moduleName = Text::TrimWhiteSpace(moduleName);
    if (fullName.empty() || moduleName.empty()) return nullptr;
    auto& registry = Instance();
    std::lock_guard lock(registry.mutex);
    auto found = registry.types.find(std::make_pair(std::string(moduleName), std::string(fullName)));
    return found == registry.types.end() ? nullptr : found->second;
}

bool TypeRegistry::HasModule(std::string_view moduleName) {
    moduleName = Text::TrimWhiteSpace(moduleName);
    auto& registry = Instance();
    std::lock_guard lock(registry.mutex);
    // An empty name sorts before every other, so this lands on the module's first type if it has
    // one. With only modules "A" and "C" registered, "B" lands on "C" and the comparison below
    // says no.
    auto at = registry.types.lower_bound(std::make_pair(std::string(moduleName), std::string()));
    return at != registry.types.end() && at->first.first == moduleName;
}

bool TypeRegistry::Unregister(std::string_view fullName, std::string_view moduleName) {
    auto& registry = Instance();
    std::lock_guard lock(registry.mutex);
    return registry.types.erase(std::make_pair(std::string(moduleName), std::string(fullName))) > 0;
}

}  // namespace HotRuntime
