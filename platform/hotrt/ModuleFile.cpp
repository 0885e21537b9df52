#include "platform/hotrt/ModuleFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/hotrt/ModuleLoadError.h"

namespace HotRuntime {

ModuleFile::ModuleFile(int fd, std::uint64_t size, std::string path) noexcept
    : fd_(fd), size_(size), path_(std::move(path)) {}

ModuleFile::ModuleFile(ModuleFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), path_(std::move(other.path_)) {}

ModuleFile& ModuleFile::operator=(ModuleFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        path_ = std::move(other.path_);
    }
    return *this;
}

ModuleFile::~ModuleFile() {
    if (fd_ >= 0) ::close(fd_);
}

int ModuleFile::Release() noexcept { return std::exchange(fd_, -1); }

std::optional<ModuleFile> ModuleFile::Open(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // O_NOFOLLOW: a symbolic link put where the file was is refused, not followed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    ModuleFile file(fd, 0, path);  // owns the descriptor from here on
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // Code must not come from a file that someone other than its owner may rewrite.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return std::nullopt;
    file.size_ = static_cast<std::uint64_t>(info.st_size);
    return file;
}

std::size_t ModuleFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw ModuleLoadError("Cannot read the module file " + path_ + ": " + std::strerror(errno));
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::vector<std::uint8_t> ModuleFile::ReadAll() const {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size_));
    if (ReadAt(0, bytes.data(), bytes.size()) != bytes.size())
        throw ModuleLoadError("The module file " + path_ + " became shorter while it was read.");
    return bytes;
}

}  // namespace HotRuntime
