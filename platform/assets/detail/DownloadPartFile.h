#pragma once
// DownloadJob::PartFile, shared by the two halves of the download job (DownloadJob.cpp and
// DownloadJobPatch.cpp). Internal to platform/assets.

#include <unistd.h>

#include <string>
#include <utility>

#include "platform/assets/detail/DownloadJob.h"
#include "platform/engine/FileDescriptor.h"

namespace Assets::detail {

// The partial file of one try, opened and (when LockPart returns it Locked) locked. Closing the
// descriptor, at the latest on destruction, releases the lock.
class DownloadJob::PartFile {
public:
    enum class State { Locked, Committed, Failed };

    PartFile(std::string path, int fd) : path_(std::move(path)), file_(fd) {}
    static PartFile Failure(std::string error) {
        PartFile part({}, -1);
        part.state = State::Failed;
        part.error = std::move(error);
        return part;
    }

    int fd() const { return file_.get(); }
    const std::string& Path() const { return path_; }
    // Closes now, reporting close's own failure (a delayed write error shows up here).
    int Close() { return file_.Close(); }
    // Empties the file so that the next try starts from nothing.
    void Discard() {
        if (::ftruncate(file_.get(), 0) != 0) {
            // Left as it is: its hash will not match again, and the next try truncates then.
        }
    }

    State state = State::Locked;  // Committed: another writer committed the file meanwhile
    std::string error;            // Failed: why

private:
    std::string path_;
    Engine::FileDescriptor file_;
};

}  // namespace Assets::detail
