/*
 * Measures peak resident memory, either of this process from the kernel's status file or of a
 * child from the usage record handed over when it is reaped. Both figures arrive in KiB and leave
 * in bytes, so either can be compared with a MemoryBound.
 */
#include "tests/support/ProcessMemory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace TestSupport {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

uint64_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// Under a sanitizer 64 MiB becomes 3 * 64 + 64 = 256 MiB.
uint64_t MemoryBound(uint64_t bytes) { return kSanitized ? bytes * 3 + (64u << 20) : bytes; }

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& errorFile) {
    if (argv.empty()) return {127, 0};
    std::vector<char*> args;
    // The pointers borrow from `argv`, and the array is built before the fork so that the child
    // allocates nothing.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return {127, 0};
    if (pid == 0) {
        const int out = ::open("/dev/null", O_WRONLY);
        const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit skips the exit handlers and stdio buffers the child inherited, which would
        // otherwise run or be flushed twice.
        if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(127);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) return {127, 0};
    // ru_maxrss is the kernel's high-water mark of the resident set, the VmHWM of the ended
    // process, in KiB.
    const uint64_t peak = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
    if (WIFEXITED(status)) return {WEXITSTATUS(status), peak};
    // A child killed by signal 9 gives 137.
    return {128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0), peak};
}

}  // namespace TestSupport
