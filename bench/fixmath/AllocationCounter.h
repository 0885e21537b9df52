#pragma once
// Counts heap allocations made by the benchmark program: AllocationCounter.cpp replaces the global
// operator new. It lives in its own file so that the compiler never sees a replaced operator inline
// next to a standard one.

#include <cstdint>

namespace FixmathBench {

// Allocations since the program started.
std::uint64_t AllocationCount();

}  // namespace FixmathBench
