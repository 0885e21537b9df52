#include "platform/hotrt/ModuleFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/engine/Files.h"
#include "platform/hotrt/ModuleLoadError.h"

namespace HotRuntime {

ModuleFile::ModuleFile(Engine::FileDescriptor fd, std::uint64_t size, std::string path) noexcept
    : fd_(std::move(fd)), size_(size), path_(std::move(path)) {}

std::optional<ModuleFile> ModuleFile::Open(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // O_NOFOLLOW: a symbolic link put where the file was is refused, not followed. O_NONBLOCK:
    // a FIFO in the file's place must not hang the open; it is refused as no regular file.
    Engine::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK));
    if (!fd) return std::nullopt;
    return Adopt(std::move(fd), path);
}

std::optional<ModuleFile> ModuleFile::Adopt(Engine::FileDescriptor fd, std::string path) {
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // Code must not come from a file that someone other than its owner may rewrite.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return std::nullopt;
    return ModuleFile(std::move(fd), static_cast<std::uint64_t>(info.st_size), std::move(path));
}

std::size_t ModuleFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd_.get(), out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw ModuleLoadError("Cannot read the module file " + path_ + ": " + Engine::Files::ErrnoText(errno));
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
