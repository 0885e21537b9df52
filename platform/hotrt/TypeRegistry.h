#pragma once
// TypeRegistry: every type the runtime knows, from the host (its ahead-of-time types, such as the
// generated "AOTGenericReferences, Assembly-Primary") and from loaded hot-update modules.
//
//   auto type = HotRuntime::TypeRegistry::Find("Game.Hotfix.HotfixEntry, Game.Hotfix");
//   if (type) auto object = type->CreateInstance();
//
// Registering a type whose full name and module are already registered replaces it: the latest
// load wins, as a hot update should. Thread-safe; registration normally happens on the main
// thread while a module loads.

#include <memory>
#include <string>
#include <string_view>

#include "platform/hotrt/Type.h"

namespace HotRuntime {

class TypeRegistry final {
public:
    TypeRegistry() = delete;

    static void Register(Type type);
    // The type for "Namespace.Type, Module" (white space around either part, in the sense of
    // Text::TrimWhiteSpace, is ignored); null when it is absent or the text has no module part.
    // Never throws for a missing type.
    static std::shared_ptr<const Type> Find(std::string_view qualifiedName);
    static std::shared_ptr<const Type> Find(std::string_view fullName, std::string_view moduleName);
    // True when some registered type belongs to the module.
    static bool HasModule(std::string_view moduleName);
    // Removes a type the host registered (tests). Types of a loaded module come back when the
    // module is loaded again.
    static bool Unregister(std::string_view fullName, std::string_view moduleName);
};

}  // namespace HotRuntime
