#pragma once
// MappedFile: a whole file mapped read-only into memory, unmapped on destruction. For large
// inputs that are read at random (a patch's old content, the files a patch is made from): the
// pages come from the page cache as they are touched and the kernel may drop them again under
// memory pressure, so a 64 MiB file costs no 64 MiB of heap.
//
//   Engine::MappedFile old(path, 256ull << 20);   // throws FileError naming the path
//   std::string_view bytes = old.Bytes();         // valid while `old` lives
//
// Misuse to avoid: mapping a file that another writer may shorten while it is mapped (reading a
// page past the new end raises SIGBUS). Map only files that are replaced by rename, never
// rewritten in place, such as committed cache entries and files written by Files::WriteAtomic.
// Move-only; the view may be read from any thread while the object lives.

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

class MappedFile final {
public:
    // Maps `path`. Throws FileError naming the path when it cannot be opened, is not a regular
    // file, is larger than `maxBytes` or cannot be mapped. An empty file gives an empty view.
    explicit MappedFile(const std::string& path, uint64_t maxBytes = UINT64_MAX);
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view Bytes() const { return {data_, size_}; }
    uint64_t Size() const { return size_; }

private:
    void Unmap() noexcept;
    const char* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace Engine
