#include "platform/assets/detail/FileTransfer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/assets/Sha256.h"
#include "platform/assets/detail/ContentRange.h"
#include "platform/engine/Files.h"

namespace Assets::detail {

std::string SystemError(const std::string& what) { return what + ": " + Engine::Files::ErrnoText(errno); }

std::string WriteAt(int fd, const char* data, size_t size, uint64_t at) {
    // In steps of 64 KiB: a larger write lets the page cache take large pages for the file, which
    // cost far more to hand out than the copy on a system short of free memory (measured: a
    // 256 MiB file written in 1 MiB steps took up to four times as long as in 64 KiB steps).
    constexpr size_t Step = 64 * 1024;
    while (size) {
        const ssize_t n = ::pwrite(fd, data, std::min(size, Step), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return SystemError("cannot write the partial file");
        data += n;
        size -= static_cast<size_t>(n);
        at += static_cast<uint64_t>(n);
    }
    return {};
}

TryCredit::~TryCredit() {
    try {
        if (credited_ != 0) credit_(-credited_);
    } catch (const std::exception&) {
        // Out of memory for the progress notice: the count is only shown, never relied on.
    }
}

// Writing state of one transfer, shared with libcurl's callbacks on the worker thread. The bytes
// go into the part file (hashed and credited) or, for a piece, into memory.
struct TransferSink {
    CURL* easy = nullptr;
    int fd = -1;
    Sha256* hasher = nullptr;
    TryCredit* credit = nullptr;
    char* memory = nullptr;    // a piece: where byte `start` goes
    uint64_t offset = 0;       // position in the file of the next byte; all before it are kept
    uint64_t start = 0;        // where this answer's bytes go: the offset asked for, 0 after a 200
    uint64_t end = 0;          // where this answer must stop: the size, or the end of a piece
    uint64_t expected = 0;     // size from the manifest
    bool piece = false;        // bytes [offset, end) asked for with a bounded range
    bool wholeAllowed = true;  // a 200 (the whole file) may answer the request for a piece
    bool decided = false;      // the response status was looked at
    bool badRange = false;     // a 206 answer for other bytes than asked
    bool discard = false;      // this answer's bytes must not stay in the part file
    std::string contentRange;
    std::optional<uint64_t> contentLength;
    std::string contentType;
    std::string error;

    bool IsPiece() const { return piece; }
    // "bytes 1048576-2097151 of 600000000"
    std::string PieceText() const {
        return "bytes " + std::to_string(start) + "-" + std::to_string(end - 1) + " of " + std::to_string(expected);
    }
    std::string TypeText(const char* before) const { return contentType.empty() ? "" : before + contentType; }
};

namespace {

using Sink = TransferSink;

// "HTTP 200 with 59 bytes of text/html": what the server announced, for the length error.
std::string Announced(long status, const Sink& sink, uint64_t from) {
    std::string text = "HTTP " + std::to_string(status) + " with ";
    text += *sink.contentLength == UINT64_MAX ? "an unreadable Content-Length"
                                               : std::to_string(*sink.contentLength) + " bytes";
    if (from > 0) text += " from byte " + std::to_string(from);
    return text + " of " + (sink.contentType.empty() ? "no stated type" : sink.contentType);
}

// Checks the status and, for a 206, the Content-Range; false with the error set when the answer
// is not for the bytes asked. A 200 that is taken brings the whole file (sink.end moves there).
bool AcceptStatus(Sink& sink, long status) {
    if (status == 206) {
        uint64_t start = 0, last = 0, total = 0;
        if (!ParseContentRange(sink.contentRange, start, last, total) || start != sink.offset ||
            (total != 0 && total != sink.expected) || (sink.IsPiece() && last + 1 != sink.end)) {
            sink.error = "unexpected Content-Range \"" + sink.contentRange.substr(0, 80) + "\"";
            sink.badRange = true;
            return false;
        }
        return true;
    }
    if (status != 200 && status != 0) {
        sink.error = "HTTP " + std::to_string(status);
        return false;
    }
    if (sink.IsPiece() && !sink.wholeAllowed) {
        sink.error = "HTTP " + std::to_string(status) + " to the request for " + sink.PieceText() +
                     ": the server sends whole files only";
        return false;
    }
    sink.end = sink.expected;
    sink.piece = false;
    return true;
}

// Looks at the response before its first body byte is written: a 206 must be for exactly the
// bytes asked; a 200 to a range request means the server sends everything, so the part file
// starts over. Either way a stated length must add up to what was asked.
bool AcceptResponse(Sink& sink) {
    long status = 0;
    curl_easy_getinfo(sink.easy, CURLINFO_RESPONSE_CODE, &status);
    if (!AcceptStatus(sink, status)) return false;
    const uint64_t from = status == 206 ? sink.offset : 0;
    if (sink.contentLength && (*sink.contentLength > sink.end - from || from + *sink.contentLength != sink.end)) {
        sink.error = "length mismatch: the server answered " + Announced(status, sink, from) + ", " +
                     (sink.IsPiece() ? sink.PieceText() + " were asked for"
                                     : "the manifest says " + std::to_string(sink.expected) + " bytes") +
                     "; nothing of the answer was kept";
        return false;
    }
    if (status != 206 && sink.offset > 0) {
        if (::ftruncate(sink.fd, 0) != 0) {
            sink.error = SystemError("cannot truncate the partial file");
            return false;
        }
        sink.hasher->Reset();
        sink.credit->Add(-static_cast<int64_t>(sink.offset));
        sink.offset = 0;
    }
    sink.start = sink.offset;
    return true;
}

// Collects the headers that decide about the answer, and decides when the last one arrived: an
// answer of the wrong length is refused before any of its bytes is written.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    const std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {  // a new response (after a redirect or a 100 Continue)
        sink->contentRange.clear();
        sink->contentLength.reset();
        sink->contentType.clear();
    }
    if (auto value = ContentRangeHeaderValue(line)) sink->contentRange = std::string(value->substr(0, 200));
    if (auto value = HeaderValue(line, "content-type:")) sink->contentType = std::string(value->substr(0, 100));
    if (auto value = HeaderValue(line, "content-length:")) {
        uint64_t length = 0;
        if (ParseContentLength(*value, length)) sink->contentLength = length;
        else sink->contentLength = UINT64_MAX;  // unreadable: it cannot match the manifest
    }
    if (line != "\r\n" && line != "\n") return n;
    long status = 0;
    curl_easy_getinfo(sink->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status / 100 == 1 || status / 100 == 3) return n;  // curl follows, or waits for the answer
    sink->decided = true;
    return AcceptResponse(*sink) ? n : 0;  // 0 makes curl stop the transfer
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (!sink->decided) {  // file:// answers, which have no header block
        sink->decided = true;
        if (!AcceptResponse(*sink)) return CURL_WRITEFUNC_ERROR;
    }
    if (sink->offset + n > sink->end) {
        sink->error = "length mismatch: more bytes than " +
                      (sink->IsPiece() ? "asked for (" + sink->PieceText() + ")"
                                       : "the manifest size " + std::to_string(sink->expected)) +
                      (sink->contentType.empty() ? "" : " (" + sink->contentType + ")") +
                      "; nothing of the answer was kept";
        sink->discard = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (sink->memory) {
        std::memcpy(sink->memory + (sink->offset - sink->start), data, n);
        if (sink->credit) sink->credit->Add(static_cast<int64_t>(n));  // a piece is its writer's to credit
    } else if (std::string error = WriteAt(sink->fd, data, n, sink->offset); !error.empty()) {
        sink->error = std::move(error);
        return CURL_WRITEFUNC_ERROR;
    } else {
        sink->hasher->Update(data, n);
        sink->credit->Add(static_cast<int64_t>(n));
    }
    sink->offset += n;
    return n;
}

// Sets up the handle for the request for the bytes from sink.offset to sink.end.
void SetUpRequest(CurlEasy& easy, const std::string& url, const TransferSettings& settings, Sink& sink) {
    sink.easy = easy.get();
    sink.start = sink.offset;
    easy.Prepare(url, settings, settings.TimeLimitSeconds(sink.end - sink.offset));
    // Large reads for large files; a small file gets a buffer its size (libcurl allocates one
    // per transfer), so ten thousand small files do not each allocate and free 256 KiB.
    const uint64_t wanted = (sink.end - sink.offset + 4096 + 16383) / 16384 * 16384;
    curl_easy_setopt(easy.get(), CURLOPT_BUFFERSIZE, static_cast<long>(std::min<uint64_t>(wanted, 256 * 1024)));
    curl_easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy.get(), CURLOPT_HEADERDATA, &sink);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &sink);
    if (sink.offset > 0 || sink.IsPiece()) {  // libcurl keeps its own copy of the text
        const std::string range =
            std::to_string(sink.offset) + "-" + (sink.IsPiece() ? std::to_string(sink.end - 1) : std::string());
        curl_easy_setopt(easy.get(), CURLOPT_RANGE, range.c_str());
    }
}

long StatusOf(CurlEasy& easy) {
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    return status;
}

}  // namespace

FileTransfer::FileTransfer(std::string url, const TransferSettings& settings, int fd, uint64_t size, uint64_t have,
                           Ask ask, uint64_t end, Sha256& hasher, TryCredit& credit)
    : url_(std::move(url)), settings_(settings), have_(have), sink_(std::make_unique<TransferSink>()) {
    Sink& sink = *sink_;
    sink.fd = fd;
    sink.hasher = &hasher;
    sink.credit = &credit;
    sink.offset = have;
    sink.piece = ask != Ask::Rest;
    sink.end = sink.piece ? end : size;
    sink.expected = size;
    sink.wholeAllowed = ask != Ask::Piece;
}

FileTransfer::FileTransfer(std::string url, const TransferSettings& settings, char* memory, uint64_t size,
                           TryCredit& credit)
    : url_(std::move(url)), settings_(settings), have_(0), sink_(std::make_unique<TransferSink>()) {
    Sink& sink = *sink_;
    sink.memory = memory;
    sink.credit = &credit;
    sink.end = size;
    sink.expected = size;
}

FileTransfer::~FileTransfer() = default;

void FileTransfer::SetUp(CurlEasy& easy) { SetUpRequest(easy, url_, settings_, *sink_); }

Received FileTransfer::Finish(CurlEasy& easy, CURLcode code) {
    Sink& sink = *sink_;
    const long status = StatusOf(easy);
    const int fd = sink.fd;
    // A range the server will not honour (416, or a Content-Range for other bytes) would fail the
    // same way on every try: the next try starts from nothing instead.
    if (have_ > 0 && (status == 416 || sink.badRange) && ::ftruncate(fd, 0) != 0) {
        // Left as it is: the next try truncates when it finds the size odd.
    }
    // An answer that ended normally but short, or ran long, is not what was asked: its bytes go
    // (a cut connection keeps them, for the next try to resume).
    const bool endedShort = code == CURLE_OK && sink.decided && sink.offset < sink.end;
    if (endedShort && sink.error.empty())
        sink.error = "length mismatch: the answer ended after " + std::to_string(sink.offset - sink.start) +
                     " bytes" + sink.TypeText(" of ") + ", " +
                     (sink.IsPiece() ? sink.PieceText() + " were asked for"
                                     : "the manifest says " + std::to_string(sink.expected)) +
                     "; nothing of the answer was kept";
    if ((sink.discard || endedShort) && (sink.memory || ::ftruncate(fd, static_cast<off_t>(sink.start)) == 0))
        sink.offset = sink.start;
    Received received{sink.offset, {}};
    if (!sink.error.empty()) received.error = url_ + ": " + sink.error;
    else if (code != CURLE_OK) received.error = easy.Describe(code, url_, settings_);  // kept: the next try resumes
    else if (!IsFileUrl(url_) && status != 200 && status != 206) received.error = url_ + ": HTTP " + std::to_string(status);
    return received;
}

Received TransferToFile(CurlEasy& easy, const std::string& url, const TransferSettings& settings, int fd,
                        uint64_t size, uint64_t have, Ask ask, uint64_t end, Sha256& hasher, TryCredit& credit) {
    FileTransfer transfer(url, settings, fd, size, have, ask, end, hasher, credit);
    transfer.SetUp(easy);
    const CURLcode code = easy.Perform();
    return transfer.Finish(easy, code);
}

std::string FetchPiece(CurlEasy& easy, const std::string& url, const TransferSettings& settings, uint64_t size,
                       uint64_t from, uint64_t end, char* out) {
    Sink sink;
    sink.memory = out;
    sink.offset = from;
    sink.piece = true;
    sink.end = end;
    sink.expected = size;
    sink.wholeAllowed = false;
    SetUpRequest(easy, url, settings, sink);
    const CURLcode code = easy.Perform();
    const long status = StatusOf(easy);
    if (!sink.error.empty()) return url + ": " + sink.error;
    if (code != CURLE_OK) return easy.Describe(code, url, settings);
    if (status != 206) return url + ": HTTP " + std::to_string(status) + " to the request for " + sink.PieceText();
    if (sink.offset != end)
        return url + ": length mismatch: the answer ended after " + std::to_string(sink.offset - from) + " bytes" +
               sink.TypeText(" of ") + ", " + sink.PieceText() + " were asked for";
    return {};
}

}  // namespace Assets::detail
