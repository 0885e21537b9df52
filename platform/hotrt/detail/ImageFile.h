#pragma once
// Puts module bytes where the system loader can open them: an anonymous memory file, or a
// private file under the data folder that is unlinked at once after opening; or takes over an
// open module file, to be opened by the loader in place through its descriptor.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/engine/FileDescriptor.h"
#include "platform/hotrt/ModuleFile.h"

namespace HotRuntime::detail {

// An open file holding a copy of the bytes. The descriptor stays open for the module's life:
// the loader remembers modules by path, and "/proc/self/fd/N" must not name another file later.
class ImageFile {
public:
    // Throws ModuleLoadError when no file could be made.
    static ImageFile Create(std::span<const std::uint8_t> bytes, bool privateFileOnly);
    // The open file itself, opened by the loader through "/proc/self/fd/N" (the very file, not
    // its path); nothing when the process has no /proc to open it through. The file then stays
    // with the caller.
    static std::optional<ImageFile> Adopt(ModuleFile& file);

    ImageFile(ImageFile&& other) noexcept;
    ImageFile& operator=(ImageFile&& other) = delete;
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
    ~ImageFile();

    // The path to hand to dlopen.
    const std::string& LoaderPath() const { return loaderPath_; }
    // Removes the private file's name (no-op for a memory file); the open file stays.
    void Unlink();
    // True when the file holds exactly these bytes. The first call maps the file (read-only,
    // populated at once) and keeps the view, so later comparisons cost one memcmp.
    bool Holds(std::span<const std::uint8_t> bytes) const;
    // True when `file` holds the same bytes: it is this very file, or its content is equal.
    bool Holds(const ModuleFile& file) const;

private:
    ImageFile(Engine::FileDescriptor fd, std::string loaderPath, std::string diskPath, std::size_t size);
    const void* View() const;

    Engine::FileDescriptor fd_;
    std::string loaderPath_;
    std::string diskPath_;  // empty for a memory file or once unlinked
    std::size_t size_ = 0;
    mutable void* view_ = nullptr;
};

// dlopen of the path with immediate binding and local symbols; throws ModuleLoadError with the
// loader's message.
void* OpenLibrary(const std::string& path);

}  // namespace HotRuntime::detail
