#pragma once
// ProcessMemory: the peak resident memory of the test process, for tests that check a reader keeps
// memory bounded on an oversized or endless input.
//
//     const uint64_t before = TestSupport::PeakResidentBytes();
//     ...read the endless body...
//     EXPECT_LT(TestSupport::PeakResidentBytes() - before, TestSupport::MemoryBound(64 << 20));
//
// The peak only grows, so measure a bounded reader before anything in the same process that may
// use more memory legitimately. A reader in another program is measured with RunProgram, which
// gives that program's own peak.

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// Peak resident memory of the process so far (VmHWM of /proc/self/status), in bytes; 0 when it
// cannot be read.
uint64_t PeakResidentBytes();

// `bytes`, widened under AddressSanitizer and ThreadSanitizer, whose runtimes keep freed memory in
// quarantine and add shadow memory. An unbounded reader still passes the wider bound many times over.
uint64_t MemoryBound(uint64_t bytes);

// A program run to its end: its exit code (128 plus the signal's number when a signal ended it)
// and its peak resident memory over its whole life (VmHWM when it ended), in bytes.
struct ProgramRun {
    int exitCode = 0;
    uint64_t peakResidentBytes = 0;
};

// Runs the program argv[0] with the arguments `argv` (no shell), its standard output discarded
// and its standard error written to `errorFile`, and waits for its end. Exit code 127: it could
// not be started.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& errorFile);

}  // namespace TestSupport
