#pragma once
// ModuleLoadError: a code module could not be loaded. For bytes the message is the system
// loader's own (for random bytes, something like "/proc/self/fd/7: invalid ELF header"); for a
// ModuleFile it names the file's path first, then gives the loader's message.

#include <string>

#include "platform/engine/Errors.h"

namespace HotRuntime {

class ModuleLoadError : public Engine::Error {
public:
    explicit ModuleLoadError(std::string message, Engine::SourceLocation where = Engine::SourceLocation::current());
};

}  // namespace HotRuntime
