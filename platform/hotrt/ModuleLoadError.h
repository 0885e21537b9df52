#pragma once
// ModuleLoadError: a code module could not be loaded; the message is the system loader's own
// (for random bytes, something like "/proc/self/fd/7: invalid ELF header").

#include <string>

#include "platform/engine/Errors.h"

namespace HotRuntime {

class ModuleLoadError : public Engine::Error {
public:
    explicit ModuleLoadError(std::string message, Engine::SourceLocation where = Engine::SourceLocation::current());
};

}  // namespace HotRuntime
