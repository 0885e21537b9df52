#pragma once
// ProcessMemory: the peak resident memory of the test process, for tests that check a reader keeps
// memory bounded on an oversized or endless input.
//
//     const uint64_t before = TestSupport::PeakResidentBytes();
//     ...read the endless body...
//     EXPECT_LT(TestSupport::PeakResidentBytes() - before, TestSupport::MemoryBound(64 << 20));
//
// The peak only grows, so measure a bounded reader before anything in the same process that may
// use more memory legitimately.

#include <cstdint>

namespace TestSupport {

// Peak resident memory of the process so far (VmHWM of /proc/self/status), in bytes; 0 when it
// cannot be read.
uint64_t PeakResidentBytes();

// `bytes`, widened under AddressSanitizer and ThreadSanitizer, whose runtimes keep freed memory in
// quarantine and add shadow memory. An unbounded reader still passes the wider bound many times over.
uint64_t MemoryBound(uint64_t bytes);

}  // namespace TestSupport
