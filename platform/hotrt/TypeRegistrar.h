#pragma once
// TypeRegistrar: registers a type when it is constructed. A module (or the host) defines one at
// namespace scope, so its types are registered as the module loads:
//
//   namespace {
//   const HotRuntime::TypeRegistrar registrar(
//       HotRuntime::Type::Of<HotfixEntry>("Game.Hotfix.HotfixEntry", "Game.Hotfix"));
//   }
//
// In a static library a registrar object file is linked only when something else in it is used;
// put registrars of host types in the executable's own sources.

#include "platform/hotrt/TypeRegistry.h"

namespace HotRuntime {

class TypeRegistrar final {
public:
    explicit TypeRegistrar(Type type) { TypeRegistry::Register(std::move(type)); }
};

}  // namespace HotRuntime
