#pragma once
// Thrown by every bridge call when no Java VM can be had (no VM set, libjvm missing, creation
// failed). The message names the reason, e.g. "Java VM unavailable: cannot open /x/lib/server/libjvm.so".

#include <string>

#include "platform/engine/Errors.h"

namespace Java {

class VmUnavailableError final : public Engine::Error {
public:
    explicit VmUnavailableError(const std::string& reason,
                                Engine::SourceLocation where = Engine::SourceLocation::current());
};

}  // namespace Java
