#include "platform/assets/detail/PartFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/engine/Files.h"

namespace Assets::detail {
namespace {

using Engine::Files;

std::string CommitError(const std::string& finalPath, int error) {
    return finalPath + ": cannot commit: " + Files::ErrnoText(error);
}

// "/proc/self/fd/<fd>": the name through which linkat reaches an unnamed file without the
// privilege that AT_EMPTY_PATH needs.
std::string SelfPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A name of this thread's own beside `path`, ending in ".part" but starting with no cache key, so
// that the scan removes it should a kill leave it behind.
std::string ThreadName(const std::string& path) {
    return path + "." + std::to_string(::getpid()) + "-" + std::to_string(::gettid()) + ".part";
}

}  // namespace

int PartFile::LinkTo(const std::string& path) const {
    if (way_ == LinkWay::Descriptor) return ::linkat(file_.get(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
    return ::linkat(AT_FDCWD, SelfPath(file_.get()).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
}

PartFile::LinkWay PartFile::UnnamedLinkWay(const std::string& folder) {
    const std::string name = ThreadName(folder + "/unnamed-probe");
    for (LinkWay way : {LinkWay::Descriptor, LinkWay::ProcSelf}) {
        PartFile probe = Unnamed(folder, way);
        if (!probe.IsOpen()) return LinkWay::None;
        if (probe.LinkTo(name) == 0) {
            ::unlink(name.c_str());
            return way;
        }
    }
    return LinkWay::None;
}

PartFile PartFile::Unnamed(const std::string& folder, LinkWay way) {
    PartFile part;
    if (way == LinkWay::None) return part;
    part.file_ = Engine::FileDescriptor(::open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0644));
    if (part.file_) {
        part.folder_ = folder;
        part.way_ = way;
    }
    return part;
}

PartFile PartFile::Named(std::string path) {
    PartFile part;
    part.file_ = Engine::FileDescriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!part.file_) part.error_ = path + ": cannot open: " + Files::ErrnoText(errno);
    part.path_ = std::move(path);
    return part;
}

std::string PartFile::Describe() const { return IsNamed() ? path_ : folder_ + " (unnamed file)"; }

bool PartFile::TryLock() {
    // The lock goes with the descriptor: closing it, at the latest on destruction, releases it.
    if (::flock(file_.get(), LOCK_EX | LOCK_NB) == 0) return true;
    return errno != EWOULDBLOCK && errno != EINTR;  // no locking on this file system: go on unlocked
}

bool PartFile::IsStillAtPath() const {
    struct stat open {}, named {};
    return IsNamed() && ::fstat(file_.get(), &open) == 0 && ::stat(path_.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void PartFile::Discard() {
    if (::ftruncate(file_.get(), 0) != 0) {
        // Left as it is: its hash will not match again, and the next try truncates then.
    }
}

void PartFile::RemoveIfEmpty() {
    struct stat st {};
    if (IsNamed() && ::fstat(file_.get(), &st) == 0 && st.st_size == 0) ::unlink(path_.c_str());
}

std::string PartFile::Commit(const std::string& finalPath, uint64_t size) {
    return IsNamed() ? CommitNamed(path_, finalPath, size) : Link(finalPath, size);
}

std::string PartFile::CommitNamed(const std::string& partPath, const std::string& finalPath, uint64_t size) {
    if (::rename(partPath.c_str(), finalPath.c_str()) == 0) return {};
    const int error = errno;
    // Another writer (a second downloader or process) committed the same content first.
    struct stat st {};
    if (error == ENOENT && ::stat(finalPath.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) == size) return {};
    return CommitError(finalPath, error);
}

std::string PartFile::Link(const std::string& finalPath, uint64_t size) {
    if (LinkTo(finalPath) == 0) return {};
    if (errno != EEXIST) return CommitError(finalPath, errno);
    // A file is there already: another writer's verified copy, or one the index dropped as
    // damaged. Replaced atomically, as a rename would: linked under this thread's own name
    // beside it, then renamed over it.
    const std::string staged = ThreadName(finalPath);
    ::unlink(staged.c_str());  // left by a killed thread of the same numbers
    if (LinkTo(staged) != 0) return CommitError(finalPath, errno);
    std::string failed = CommitNamed(staged, finalPath, size);
    if (!failed.empty()) ::unlink(staged.c_str());
    return failed;
}

}  // namespace Assets::detail
