#pragma once
// While a module loads, the types it registers are also collected here, so that loading the same
// bytes again can register them again without loading a second copy of the module.

#include <vector>

#include "platform/hotrt/Type.h"

namespace HotRuntime::detail {

// The collector of the thread's current load, or null.
std::vector<Type>*& CurrentRegistrationCapture();

}  // namespace HotRuntime::detail
