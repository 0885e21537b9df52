/*
 * Maps a regular file read-only and ties the mapping to one object's lifetime. The constructor
 * opens, checks and maps in that order, and throws before any member is set if a step fails. A
 * null data_ means that nothing is mapped, which is the state of an empty file and of a moved-from
 * object.
 */
#include "platform/engine/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/engine/FileDescriptor.h"
#include "platform/engine/Files.h"

namespace Engine {

MappedFile::MappedFile(const std::string& path, uint64_t maxBytes) {
    // O_NONBLOCK: a FIFO in the file's place must not hang the caller; it fails as not regular.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file) throw FileError(path, "cannot open: " + Files::ErrnoText(errno));
    struct stat st {};
    // Checks the open descriptor rather than the path, so the type and size belong to the file
    // that gets mapped.
    if (::fstat(file.get(), &st) != 0) throw FileError(path, "cannot stat: " + Files::ErrnoText(errno));
    if (!S_ISREG(st.st_mode)) throw FileError(path, "not a regular file");
    const auto size = static_cast<uint64_t>(st.st_size);
    // A file of exactly maxBytes is accepted.
    if (size > maxBytes)
        throw FileError(path, std::to_string(size) + " bytes, more than the limit of " + std::to_string(maxBytes));
    // mmap rejects a length of zero, so an empty file keeps the null view and needs no unmapping.
    if (size == 0) return;
    // The mapping keeps the file's pages reachable after the descriptor is closed.
    void* view = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, file.get(), 0);
    if (view == MAP_FAILED) throw FileError(path, "cannot map: " + Files::ErrnoText(errno));
    data_ = static_cast<const char*>(view);
    size_ = static_cast<size_t>(size);
}

MappedFile::~MappedFile() { Unmap(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    // Without this test, self-assignment would unmap the view and leave the object empty.
    if (this != &other) {
        Unmap();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

// Resetting the members makes a second call harmless.
void MappedFile::Unmap() noexcept {
    if (data_) ::munmap(const_cast<char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace Engine
