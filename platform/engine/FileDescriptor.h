#pragma once
// FileDescriptor: owns one POSIX file descriptor and closes it on destruction, so no path out of
// a function (an early return, an exception) leaks it. Move-only.
//
//   Engine::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
//   if (!file) return Fail(errno);          // -1 from open: nothing owned
//   ::read(file.get(), ...);
//   if (file.Close() != 0) ...;              // where close's own error matters (after writing)
//
// Closing releases whatever goes with the descriptor, such as an flock.

#include <unistd.h>

#include <utility>

namespace Engine {

class FileDescriptor final {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Reset(); }

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }

    // Closes now and returns close's result (0, or -1 with errno set): a write error the kernel
    // held back shows up here. Owns nothing afterwards.
    int Close() noexcept { return fd_ < 0 ? 0 : ::close(std::exchange(fd_, -1)); }

private:
    void Reset() noexcept {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }
    int fd_ = -1;
};

}  // namespace Engine
