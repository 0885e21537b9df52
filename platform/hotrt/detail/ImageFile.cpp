/*
 * Holds a module's bytes as an open file that the system loader can reach by path: a memory file,
 * a private file on disk, or a descriptor taken over from a ModuleFile. Create and Adopt produce
 * the image, OpenLibrary loads it from its loader path, and Unlink then drops the disk name if
 * there is one. The descriptor stays with the image, so Holds can later compare it with new bytes
 * or another file through a lazily made mapping.
 */
#include "platform/hotrt/detail/ImageFile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Files.h"
#include "platform/hotrt/ModuleLoadError.h"

namespace HotRuntime::detail {

namespace {

// A write may take only part of the bytes, so the loop continues from where the last one stopped.
// A result of zero throws as well, since retrying it could loop forever.
void WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::string& what) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw ModuleLoadError("Cannot write the module image " + what + ": " + Engine::Files::ErrnoText(errno));
        done += static_cast<std::size_t>(written);
    }
}

int CreateMemoryFile() {
#ifdef MFD_CLOEXEC
    return ::memfd_create("tarmac-hot-module", MFD_CLOEXEC);
#else
    // Reported like a failed call, so that Create takes the disk fallback.
    errno = ENOSYS;
    return -1;
#endif
}

}  // namespace

ImageFile::ImageFile(Engine::FileDescriptor fd, std::string loaderPath, std::string diskPath, std::size_t size)
    : fd_(std::move(fd)), loaderPath_(std::move(loaderPath)), diskPath_(std::move(diskPath)), size_(size) {}

ImageFile::ImageFile(ImageFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      loaderPath_(std::move(other.loaderPath_)),
      diskPath_(std::move(other.diskPath_)),
      size_(other.size_),
      view_(std::exchange(other.view_, nullptr)) {
    // A moved-from string need not be empty; a path left here would make the old object's
    // destructor delete the file that the new one owns.
    other.diskPath_.clear();
}

ImageFile::~ImageFile() {
    if (view_) ::munmap(view_, size_);
    Unlink();
}

ImageFile ImageFile::Create(std::span<const std::uint8_t> bytes, bool privateFileOnly) {
    if (!privateFileOnly) {
        Engine::FileDescriptor memory(CreateMemoryFile());
        if (memory) {
            std::string path = "/proc/self/fd/" + std::to_string(memory.get());
            // Without /proc (some sandboxes) the memory file has no path to open: fall back.
            if (::access(path.c_str(), R_OK) == 0) {
                ImageFile image(std::move(memory), std::move(path), {}, bytes.size());
                WriteAll(image.fd_.get(), bytes, "in memory");
                return image;
            }
        }
    }
    // Fallback: a file only this user can read, under a unique name (the loader also remembers
    // modules by path, so a name is never used twice in a process).
    static std::atomic<unsigned> counter{0};
    std::filesystem::path folder = std::filesystem::path(Engine::Application::PersistentDataPath()) / "HotModules";
    std::error_code error;
    // A failure here is not checked, because opening the file below then fails and reports the
    // path.
    std::filesystem::create_directories(folder, error);
    std::string path = (folder / ("module-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".so")).string();
    // O_EXCL refuses a name that already exists, so a leftover file or a link is never written
    // through.
    Engine::FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file) throw ModuleLoadError("Cannot create the module image " + path + ": " + Engine::Files::ErrnoText(errno));
    // Owned from here on: a throw below closes the file and removes its name.
    ImageFile image(std::move(file), {}, std::move(path), bytes.size());
    // Set only now because the path was moved into the image; the loader opens the disk name
    // itself.
    image.loaderPath_ = image.diskPath_;
    WriteAll(image.fd_.get(), bytes, image.diskPath_);
    return image;
}

std::optional<ImageFile> ImageFile::Adopt(ModuleFile& file) {
    if (file.Size() == 0) return std::nullopt;
    std::string path = "/proc/self/fd/" + std::to_string(file.fd_.get());
    if (::access(path.c_str(), R_OK) != 0) return std::nullopt;
    const auto size = static_cast<std::size_t>(file.Size());
    // The descriptor is taken only after every check has passed. On the earlier returns the file
    // is untouched, and the loader can still read its bytes for a private copy.
    return ImageFile(std::move(file.fd_), std::move(path), {}, size);
}

void ImageFile::Unlink() {
    if (diskPath_.empty()) return;
    ::unlink(diskPath_.c_str());
    diskPath_.clear();
}

// Maps the file on first use and keeps the mapping until destruction. Returns null for an empty
// image or a failed mapping; a failure is not remembered, so the next call tries again.
const void* ImageFile::View() const {
    if (!view_ && fd_ && size_ > 0) {
        void* view = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED | MAP_POPULATE, fd_.get(), 0);
        if (view != MAP_FAILED) view_ = view;
    }
    return view_;
}

bool ImageFile::Holds(std::span<const std::uint8_t> bytes) const {
    if (!fd_ || bytes.size() != size_) return false;
    if (size_ == 0) return true;
    const void* view = View();
    // A failed mapping counts as a mismatch, so the module is loaded anew and not wrongly reused.
    return view != nullptr && std::memcmp(view, bytes.data(), size_) == 0;
}

bool ImageFile::Holds(const ModuleFile& file) const {
    if (!fd_ || file.Size() != size_) return false;
    // Equal device and inode numbers mean the same file, which needs no reading.
    struct stat mine {}, theirs {};
    if (::fstat(fd_.get(), &mine) == 0 && ::fstat(file.fd_.get(), &theirs) == 0 && mine.st_dev == theirs.st_dev &&
        mine.st_ino == theirs.st_ino)
        return true;
    if (size_ == 0) return true;
    // Another file of the same size: compare its contents, read in pieces (a read, unlike a
    // mapping, cannot fault if the file is cut short meanwhile).
    const auto* view = static_cast<const unsigned char*>(View());
    if (view == nullptr) return false;
    // Pieces are at most 65536 bytes: a file of 150000 bytes is compared as 65536, 65536 and
    // 18928. A short read means that the file shrank, and counts as a mismatch.
    std::vector<unsigned char> piece(std::min<std::size_t>(size_, 1 << 16));
    for (std::size_t offset = 0; offset < size_;) {
        const std::size_t want = std::min(piece.size(), size_ - offset);
        if (file.ReadAt(offset, piece.data(), want) != want || std::memcmp(view + offset, piece.data(), want) != 0)
            return false;
        offset += want;
    }
    return true;
}

void* OpenLibrary(const std::string& path) {
    ::dlerror();
    // RTLD_NOW resolves all function references here, so a missing symbol fails the load and not a
    // later call. RTLD_LOCAL keeps the module's symbols from serving libraries loaded afterwards.
    // The module's static constructors run inside this call, which is when its types register.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Reading the message also clears it, so it is fetched once and kept.
        const char* message = ::dlerror();
        throw ModuleLoadError(message ? message : "dlopen failed for " + path);
    }
    return handle;
}

}  // namespace HotRuntime::detail
