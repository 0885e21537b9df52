#include "platform/engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/engine/FileDescriptor.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// glibc's strerror_r returns the text (it may not use the buffer); the POSIX one fills the
// buffer and returns a status. Overloads pick whichever this C library declares.
[[maybe_unused]] const char* ErrnoResult(const char* text, const char*) { return text; }
[[maybe_unused]] const char* ErrnoResult(int status, const char* buffer) { return status == 0 ? buffer : ""; }

// The temporary file of one write: removed unless it became the target.
class Temporary {
public:
    Temporary(const std::string& path, unsigned mode) {
        static std::atomic<uint64_t> counter{0};
        // O_EXCL: never share a file with another writer. A name left by an earlier process that
        // had the same id is skipped.
        for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
            name_ = path + Files::TempMarker + std::to_string(::getpid()) + "-" + std::to_string(counter++);
            file_ = FileDescriptor(::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode)));
            if (!file_ && errno != EEXIST) break;
        }
        if (!file_) error_ = errno;
        owned_ = static_cast<bool>(file_);
    }
    ~Temporary() {
        file_.Close();
        if (owned_) ::unlink(name_.c_str());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    FileDescriptor& File() { return file_; }
    int OpenError() const { return error_; }
    const std::string& Name() const { return name_; }
    // Renamed onto the target: no longer ours to remove.
    void Committed() { owned_ = false; }

private:
    std::string name_;
    FileDescriptor file_;
    int error_ = 0;
    bool owned_ = false;
};

[[noreturn]] void Fail(const std::string& path, const std::string& what, int error) {
    throw FileError(path, what + ": " + Files::ErrnoText(error));
}

void SyncFolder(const fs::path& folder) {
    FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.get());  // best effort, see FileDurability::Flushed
}

// Fills the temporary file of `path` with all of `bytes`, flushes it as `durability` asks and
// closes it: what is left is to put it under its name.
void WriteTemporary(Temporary& temp, const std::string& path, std::string_view bytes, FileDurability durability) {
    if (!temp.File()) Fail(path, "cannot create " + temp.Name(), temp.OpenError());
    if (const int error = Files::WriteAll(temp.File().get(), bytes); error != 0) Fail(path, "cannot write " + temp.Name(), error);
    if (durability == FileDurability::Flushed && ::fsync(temp.File().get()) != 0)
        Fail(path, "cannot flush " + temp.Name(), errno);
    if (temp.File().Close() != 0) Fail(path, "cannot write " + temp.Name(), errno);
}

// Creates the missing folders on the way to `path`; returns its folder.
fs::path MakeParentFolders(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) throw FileError(path, "cannot create the folder " + folder.string() + ": " + Files::ErrnoText(ec.value()));
    }
    return folder;
}

}  // namespace

FileError::FileError(std::string path, std::string reason)
    : std::runtime_error(path + ": " + reason), path_(std::move(path)), reason_(std::move(reason)) {}

int Files::WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

std::string Files::ErrnoText(int error) {
    char buffer[256] = {};
    std::string text = ErrnoResult(::strerror_r(error, buffer, sizeof buffer), buffer);
    return text.empty() ? "error " + std::to_string(error) : text;
}

void Files::WriteAtomic(const std::string& path, std::string_view bytes, FileDurability durability, unsigned mode) {
    const fs::path folder = MakeParentFolders(path);
    Temporary temp(path, mode);
    WriteTemporary(temp, path, bytes, durability);
    if (::rename(temp.Name().c_str(), path.c_str()) != 0) Fail(path, "cannot replace the file", errno);
    temp.Committed();
    if (durability == FileDurability::Flushed) SyncFolder(folder);
}

void Files::CreateAtomic(const std::string& path, std::string_view bytes, FileDurability durability, unsigned mode) {
    const fs::path folder = MakeParentFolders(path);
    Temporary temp(path, mode);
    WriteTemporary(temp, path, bytes, durability);
    // A link fails when the name exists, where a rename would replace it; the temporary name is
    // then removed as on any failure (and after a link, which leaves the file under both names).
    if (::link(temp.Name().c_str(), path.c_str()) != 0) {
        if (errno == EEXIST) throw FileError(path, "already exists");
        Fail(path, "cannot create the file", errno);
    }
    if (durability == FileDurability::Flushed) SyncFolder(folder);
}

std::optional<std::string> Files::ReadIfExists(const std::string& path, uint64_t maxBytes, size_t spareCapacity) {
    // O_NONBLOCK: a FIFO in the file's place must not hang the reader; it fails as not regular.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        Fail(path, "cannot open", errno);
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) Fail(path, "cannot read", errno);
    if (!S_ISREG(st.st_mode)) throw FileError(path, "not a regular file");
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        throw FileError(path, "file too large (" + std::to_string(st.st_size) + " bytes, at most " +
                                  std::to_string(maxBytes) + ")");
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size) + spareCapacity);
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(file.get(), out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(path, "cannot read", errno);
        if (n == 0) throw FileError(path, "cannot read: the file shrank while it was read");
        done += static_cast<size_t>(n);
    }
    return out;
}

}  // namespace Engine
