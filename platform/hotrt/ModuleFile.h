#pragma once
// ModuleFile: a hot-update module that already is a file on the device (a committed cache file,
// a packaged file), held open read-only, so that ModuleLoader::LoadFromFile maps that very file in
// place instead of copying its bytes into a memory file.
//
//   std::optional<HotRuntime::ModuleFile> file = HotRuntime::ModuleFile::Open(path);
//   if (file && MatchesTheSignedManifest(*file))              // the check reads through *file
//       HotRuntime::ModuleLoader::LoadFromFile(std::move(*file));
//
// The check and the load see the same open file: whatever happens to the path in between (a
// rename over it, a replaced folder, a symbolic link put in its place), the loader maps the file
// that was read for the check. Open refuses what a module must never be loaded from: anything
// but a regular file, a symbolic link as the last path component, and a file that users other
// than its owner may write.
//
// Misuse to avoid:
// - Checking the path first and opening a ModuleFile afterwards: the check then covers whatever
//   the path named at that time, not this file. Check through ReadAt or ReadAll of this object.
// - Handing the loader a file nobody checked: it maps whatever the file holds. Modules come only
//   from the packaged files folder or from files whose hash matched a signed manifest.
// - Writing the file in place after the check: the owner can still do that, and the loaded code
//   then changes with it. Caches replace files by renaming new ones over them, never in place.
//
// Any thread; one object is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/FileDescriptor.h"

namespace HotRuntime {

namespace detail {
class ImageFile;
}

class ModuleFile final {
public:
    // The file at `path`, open read-only; nothing when it is missing, unreadable, a symbolic
    // link, not a regular file, or writable by group or others.
    static std::optional<ModuleFile> Open(const std::string& path);
    // A file the caller has open already (and checked through that descriptor), with the same
    // refusals as Open; `path` is for messages.
    static std::optional<ModuleFile> Adopt(Engine::FileDescriptor fd, std::string path);

    ModuleFile(ModuleFile&&) noexcept = default;
    ModuleFile& operator=(ModuleFile&&) noexcept = default;

    // The size when it was opened.
    std::uint64_t Size() const noexcept { return size_; }
    // The path it was opened from, for messages only (it may name another file by now).
    const std::string& Path() const noexcept { return path_; }

    // Reads up to `size` bytes at `offset` into `buffer` and returns how many were read (fewer
    // only at the end of the file). Throws ModuleLoadError naming the file when the read fails.
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const;
    // The whole file, Size() bytes; throws ModuleLoadError when it cannot be read or has become
    // shorter since it was opened.
    std::vector<std::uint8_t> ReadAll() const;

private:
    friend class detail::ImageFile;  // takes the descriptor over for the load
    ModuleFile(Engine::FileDescriptor fd, std::uint64_t size, std::string path) noexcept;

    Engine::FileDescriptor fd_;
    std::uint64_t size_ = 0;
    std::string path_;
};

}  // namespace HotRuntime
