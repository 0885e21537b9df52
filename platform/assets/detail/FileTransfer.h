#pragma once
// The HTTP side of a download try, on a worker's libcurl handle: stream bytes of a file into its
// part file while hashing them, or fetch one piece of a large file into memory for the worker
// that writes that file (PieceBoard). Either looks at the answer before its first body byte is
// kept: the status, the Content-Range of a 206 and the Content-Length must describe exactly the
// bytes asked for, else nothing of the answer is kept and the error names the figures.
// Internal to platform/assets; everything here runs on the calling worker thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/assets/detail/Http.h"

namespace Assets {
class Sha256;
}

namespace Assets::detail {

// "<what>: <text of errno>", read at once (the caller has made no other call since the failure).
std::string SystemError(const std::string& what);

// Progress bytes credited during one try, taken back when the try fails, so the downloader's byte
// count only keeps the bytes of files that made it (or were verified and wait for their flush).
class TryCredit {
public:
    explicit TryCredit(std::function<void(int64_t)> credit) : credit_(std::move(credit)) {}
    ~TryCredit();
    TryCredit(const TryCredit&) = delete;
    TryCredit& operator=(const TryCredit&) = delete;
    void Add(int64_t delta) {
        credited_ += delta;
        credit_(delta);
    }
    void Keep() { credited_ = 0; }

private:
    std::function<void(int64_t)> credit_;
    int64_t credited_ = 0;
};

struct Received {
    uint64_t bytes = 0;  // in the part file after the transfer (a contiguous start of the file)
    std::string error;   // "<url>: <reason>", or ""
};

// What a transfer into the part file asks for.
enum class Ask {
    Rest,        // bytes [have, size): a 200 to the range request restarts the part file from nothing
    FirstPiece,  // bytes [have, end): a 200 brings the whole file instead (a server without ranges)
    Piece,       // bytes [have, end): only a 206 for exactly these bytes is taken
};

struct TransferSink;  // FileTransfer.cpp: the state libcurl's callbacks write through

// TransferToFile in two halves, for a worker that runs several transfers at once (TransferLanes):
// SetUp prepares a handle for the transfer, the caller runs it, and Finish says what came of it,
// exactly as TransferToFile would have. Things a caller could get wrong: libcurl's callbacks write
// through this object, the hasher and the credit (or the memory) while the transfer runs, so all
// must stay alive until Finish; one SetUp, then one Finish with the transfer's result.
class FileTransfer final {
public:
    FileTransfer(std::string url, const TransferSettings& settings, int fd, uint64_t size, uint64_t have, Ask ask,
                 uint64_t end, Sha256& hasher, TryCredit& credit);
    // The whole file, `size` bytes, into `memory` (room for `size`), credited as it comes but not
    // hashed: for a small file stored once it is in.
    FileTransfer(std::string url, const TransferSettings& settings, char* memory, uint64_t size, TryCredit& credit);
    ~FileTransfer();
    FileTransfer(const FileTransfer&) = delete;
    FileTransfer& operator=(const FileTransfer&) = delete;

    void SetUp(CurlEasy& easy);
    Received Finish(CurlEasy& easy, CURLcode code);

private:
    std::string url_;
    const TransferSettings& settings_;
    uint64_t have_;
    std::unique_ptr<TransferSink> sink_;
};

// Streams the bytes `ask` names of `url`, a file of `size` bytes, into `fd` at their own offsets
// while hashing them (the hasher holds the bytes before `have`). An answer that ends short or runs
// long leaves nothing of itself; a cut connection keeps what came, for the next try to resume.
Received TransferToFile(CurlEasy& easy, const std::string& url, const TransferSettings& settings, int fd,
                        uint64_t size, uint64_t have, Ask ask, uint64_t end, Sha256& hasher, TryCredit& credit);

// Writes all `size` bytes into the part file at `at`: "" or the reason.
std::string WriteAt(int fd, const char* data, size_t size, uint64_t at);

// Fetches bytes [from, end) of `url`, a file of `size` bytes, into `out` (room for end - from):
// "" or "<url>: <reason>". Only a 206 for exactly these bytes is taken.
std::string FetchPiece(CurlEasy& easy, const std::string& url, const TransferSettings& settings, uint64_t size,
                       uint64_t from, uint64_t end, char* out);

}  // namespace Assets::detail
