#pragma once
// Files: the one home of whole-file reads and atomic file replacement, with errors that name the
// file. Every folder that writes a file a reader must never see half-written (preferences, cached
// manifests, the resource tool's package files) goes through WriteAtomic.
//
//   Engine::Files::WriteAtomic(path, bytes);                                  // flushed: survives a power cut
//   Engine::Files::WriteAtomic(path, bytes, Engine::FileDurability::Unflushed); // old or new, faster
//   std::optional<std::string> text = Engine::Files::ReadIfExists(path, 4096); // nullopt: absent
//
// WriteAtomic writes a temporary file in the same folder ("<name>.tmp-<pid>-<n>", created
// exclusively so two writers never share one), then renames it over the target: a reader sees the
// old content or the new, never a mix, whatever point a crash hits. What survives a power cut is
// the caller's choice, see FileDurability. Temporaries are removed on every failure; a process
// killed mid-write leaves one behind, which the owner of the folder may clear by TempMarker.
//
// Safe to call from any thread; two writers of the same target leave one of the two contents.
// Misuse to avoid: writing a target outside the folder you own because a name came from outside
// (check it with Paths::ResolveInside first); Unflushed for data nothing verifies later.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Engine {

enum class FileDurability {
    // fsync the temporary file, rename, fsync the folder: once WriteAtomic returns, the new
    // content survives a power cut. (The folder's fsync is best effort: a file system that
    // refuses it still has the content under one of the two names.)
    Flushed,
    // Rename only, nothing forced to storage: readers still see old or new, never a mix, but a
    // power cut soon after may leave the old content, no file, or an empty one. For files a later
    // check catches (a signature or hash that is verified on every read) or that the caller
    // flushes in one go afterwards, where one flush per file would cost the disk's write time.
    Unflushed,
};

// A failed read or write. what() is "<path>: <reason>"; Path() is the file that was asked for
// (never the temporary name), Reason() the part after the path.
class FileError : public std::runtime_error {
public:
    FileError(std::string path, std::string reason);
    const std::string& Path() const noexcept { return path_; }
    const std::string& Reason() const noexcept { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

class Files final {
public:
    // Temporary files of WriteAtomic are named "<target name>" + TempMarker + a unique suffix.
    static constexpr const char* TempMarker = ".tmp-";

    // Replaces `path` with `bytes` atomically (see above), creating missing parent folders. A new
    // file gets `mode` less the process's umask; an existing file's mode is not kept. Throws
    // FileError naming `path` when it cannot; the old file is then untouched.
    static void WriteAtomic(const std::string& path, std::string_view bytes,
                            FileDurability durability = FileDurability::Flushed, unsigned mode = 0644);
    // As WriteAtomic for a file that must not exist yet: the complete file is linked under `path`,
    // which fails with FileError "already exists" when something has that name, however
    // recently, and leaves it untouched. For files that must never be replaced by mistake, such
    // as a private key: a check for the name before a WriteAtomic would let a second writer in.
    static void CreateAtomic(const std::string& path, std::string_view bytes,
                             FileDurability durability = FileDurability::Flushed, unsigned mode = 0644);

    // The whole file; nullopt when it (or a folder on its way) does not exist. Throws FileError
    // naming `path` when it cannot be read, is not a regular file, or is larger than `maxBytes`.
    // `spareCapacity` bytes of capacity follow the content (a parser's padding, so that a large
    // text is read in place instead of copied).
    static std::optional<std::string> ReadIfExists(const std::string& path, uint64_t maxBytes = UINT64_MAX,
                                                   size_t spareCapacity = 0);

    // Writes all of `bytes` at the descriptor's position, retrying short and interrupted writes:
    // 0, or the errno of the write that failed (EIO for one that wrote nothing).
    [[nodiscard]] static int WriteAll(int fd, std::string_view bytes);

    // The text of an errno value. Thread-safe, unlike std::strerror: use it on worker threads.
    static std::string ErrnoText(int error);
};

}  // namespace Engine
