/*
 * Hands the engine's base error this type's name, the message and the source location.
 */
#include "platform/hotrt/ModuleLoadError.h"

namespace HotRuntime {

ModuleLoadError::ModuleLoadError(std::string message, Engine::SourceLocation where)
    : Engine::Error("ModuleLoadError", std::move(message), where) {}

}  // namespace HotRuntime
