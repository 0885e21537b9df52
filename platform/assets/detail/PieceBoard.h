#pragma once
// PieceBoard: large files fetched over several connections at once, by the workers of a download
// that have no file of their own left. The worker that took a large file (its writer) asks for
// it in pieces (range requests) and writes them in order, hashing as it goes, so the part file
// always holds one contiguous start of the file: a kill leaves a partial file that the next run
// resumes, just as without pieces. Idle workers (helpers) fetch pieces ahead of the writer into
// buffers from a bounded pool, and the writer copies them into the file when it gets there; a
// piece a helper could not fetch, the writer fetches itself. The writer's first piece shows that
// the server answers ranges at all: a server that answers it with the whole file just sends the
// whole file to the writer, and no helper joins.
//
//   writer (a worker with a file of at least MinFileBytes still to fetch):
//     Received r = board.Write(easy, url, settings, fd, size, have, hasher, credit);
//     board.FileDone();   // once per large file of the download, after its last try
//   helper (a worker whose list is empty):
//     board.Help(easy, settings);   // returns once no large file is left, or on cancel
//
// One mutex guards the board; a buffer is touched outside it only by the thread holding it, the
// part file only by its writer. Internal to platform/assets.

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/assets/detail/FileTransfer.h"

namespace Assets::detail {

class PieceBoard final {
public:
    static constexpr uint64_t PieceBytes = uint64_t{1} << 19;
    static constexpr uint64_t MinFileBytes = 16 * PieceBytes; // what is left of a file to fetch
    static constexpr size_t MaxBuffers = 16;                  // pieces held in memory at most
    static constexpr int MaxHelperFailures = 2;               // then the writer goes on alone

    // `largeFiles`: how many files of the download may be written in pieces; helpers wait for
    // pieces while any of them is not done.
    explicit PieceBoard(int largeFiles) : largeLeft_(largeFiles) {
        buffers_.reserve(MaxBuffers);  // giving a buffer back never allocates
    }
    PieceBoard(const PieceBoard&) = delete;
    PieceBoard& operator=(const PieceBoard&) = delete;

    // Writer: bytes [have, size) of `url` into `fd`, like TransferToFile for the rest of a file.
    Received Write(CurlEasy& easy, const std::string& url, const TransferSettings& settings, int fd, uint64_t size,
                   uint64_t have, Sha256& hasher, TryCredit& credit);
    // One of the `largeFiles` is done, whatever happened to it.
    void FileDone();
    // Helper: fetches pieces while any large file is left; returns at once when none is.
    void Help(CurlEasy& easy, const TransferSettings& settings);

private:
    struct Piece {
        bool ready = false;   // fetched into `buffer`; else a helper is still at it
        bool failed = false;  // the helper could not: the writer fetches it
        std::unique_ptr<char[]> buffer;
    };
    struct File {
        std::string url;
        uint64_t size = 0, from = 0;  // the pieces cover [from, size)
        uint64_t written = 0;         // bytes in the part file
        uint64_t next = 1;            // the first piece nobody took (the writer fetches piece 0)
        std::map<uint64_t, Piece> taken;  // pieces helpers took that are not written yet
        int helperFailures = 0;
        bool open = true;  // false once the writer is done: what helpers bring is dropped

        uint64_t Count() const { return (size - from + PieceBytes - 1) / PieceBytes; }
        uint64_t IndexAt(uint64_t offset) const { return (offset - from) / PieceBytes; }
        uint64_t Start(uint64_t index) const { return from + index * PieceBytes; }
        uint64_t End(uint64_t index) const { return std::min(size, Start(index + 1)); }
    };
    struct Offer {
        std::shared_ptr<File> file;
        uint64_t index = 0;
        std::unique_ptr<char[]> buffer;
    };

    Received WriteRest(File& file, CurlEasy& easy, const TransferSettings& settings, int fd, Sha256& hasher,
                       TryCredit& credit);
    // With mutex_ held:
    Offer TakeOffer();
    void Deliver(Offer& offer, const std::string& error);
    void Close(const std::shared_ptr<File>& file);
    void ReturnBuffer(std::unique_ptr<char[]> buffer);
    // The hashing thread's way of giving a buffer back (takes mutex_).
    void GiveBack(std::unique_ptr<char[]> buffer);

    std::mutex mutex_;
    std::condition_variable changed_;  // a piece arrived or was written, a file opened or closed
    std::vector<std::shared_ptr<File>> files_;        // being written in pieces
    std::vector<std::unique_ptr<char[]>> buffers_;    // free buffers of PieceBytes
    size_t buffersOut_ = 0;                           // held by helpers or waiting to be written
    int largeLeft_;
};

}  // namespace Assets::detail
