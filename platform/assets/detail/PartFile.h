#pragma once
// PartFile: the file one download try writes into, and its commit under the cache name. Two kinds:
//
// - Named, "<key>.part" beside the cache name: locked with flock (one writer across downloaders
//   and processes), resumed by the next try or run, committed by a rename within the folder.
// - Unnamed (O_TMPFILE in the cache folder), for small files: committed by linking it under the
//   cache name. One folder change per file instead of two (create, rename), so workers committing
//   many small files at once do not queue on the folder's lock; a killed process leaves nothing of
//   it (such a file is fetched again quicker than resumed). Two writers of the same content may
//   both fetch it: both copies are verified, and the commit replaces atomically.
//
//   const auto way = PartFile::UnnamedLinkWay(cache.FilesDir());        // once per download
//   PartFile part = PartFile::Unnamed(cache.FilesDir(), way);            // not open with None
//   if (!part.IsOpen()) part = PartFile::Named(cache.PartPath(key));
//   ... write, verify ...
//   std::string error = part.Commit(cache.FilePath(key), size);
//
// Either way the cache name appears only by Commit, after the caller verified size and SHA-256.
// Internal to platform/assets; one PartFile belongs to one thread.

#include <cstdint>
#include <string>

#include "platform/engine/FileDescriptor.h"

namespace Assets::detail {

class PartFile final {
public:
    // How an unnamed file gets its name: straight from its descriptor (AT_EMPTY_PATH, which
    // older systems allow only with a privilege), or through /proc/self/fd.
    enum class LinkWay { None, Descriptor, ProcSelf };

    PartFile() = default;
    // Whether, and how, unnamed files can be made in `folder` and linked under a name: one is
    // made and linked under a ".part" name no cache key starts (the scan removes it should a kill
    // land meanwhile), then removed. Called once per download, not per file.
    static LinkWay UnnamedLinkWay(const std::string& folder);
    // An unnamed file in `folder`, linked the `way` UnnamedLinkWay found; not open (IsOpen false)
    // when none can be made: the caller then uses a named one.
    static PartFile Unnamed(const std::string& folder, LinkWay way);
    // "<path>" opened for writing and created when missing; on failure Error says why.
    static PartFile Named(std::string path);

    bool IsOpen() const { return static_cast<bool>(file_); }
    bool IsNamed() const { return !path_.empty(); }
    int fd() const { return file_.get(); }
    // The named file's path ("" for an unnamed file).
    const std::string& Path() const { return path_; }
    // For messages: the named file's path, or "<folder> (unnamed file)".
    std::string Describe() const;
    const std::string& Error() const { return error_; }

    // Tries the exclusive lock once: true when held or when the file system has no locks;
    // false (EWOULDBLOCK) while another writer holds it. Named files only.
    bool TryLock();
    // True when the named file's path still leads to the open file. A writer that held the lock
    // may have renamed the file to its cache name (its commit) or removed it (a prune) meanwhile:
    // the file this one then holds locked is no partial file any more.
    bool IsStillAtPath() const;
    // Closes now, reporting close's own failure (a delayed write error shows up here).
    int Close() { return file_.Close(); }
    // Empties the file so that the next try starts from nothing.
    void Discard();
    // Removes a named file that holds nothing (no resume point worth keeping).
    void RemoveIfEmpty();
    // Puts the verified file under `finalPath`, replacing what is there atomically: "" or the
    // reason it failed.
    std::string Commit(const std::string& finalPath, uint64_t size);
    // The rename of a verified, closed named file: "" or the reason. Another writer that
    // committed the same content first counts as done.
    static std::string CommitNamed(const std::string& partPath, const std::string& finalPath, uint64_t size);

private:
    std::string Link(const std::string& finalPath, uint64_t size);
    // linkat of the unnamed file to `path`: 0 or -1 with errno set.
    int LinkTo(const std::string& path) const;

    std::string path_;    // named only
    std::string folder_;  // unnamed only
    LinkWay way_ = LinkWay::None;
    Engine::FileDescriptor file_;
    std::string error_;
};

}  // namespace Assets::detail
