#pragma once
// Which kind of SDK game code says it runs with (stored by SDKManager, no effect of its own).

#include <cstdint>

namespace SDKModule {

enum class SDKType : int32_t { None = 0, Native = 1, Web = 2 };

}  // namespace SDKModule
