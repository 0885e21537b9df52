/*
 * Builds the error for a missing VM from a fixed prefix and the reason.
 */
#include "platform/java/VmUnavailableError.h"

namespace Java {

// VmHost::Get strips this exact prefix, so change both together.
VmUnavailableError::VmUnavailableError(const std::string& reason, Engine::SourceLocation where)
    : Engine::Error("Java.VmUnavailableError", "Java VM unavailable: " + reason, where) {}

}  // namespace Java
