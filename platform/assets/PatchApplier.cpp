/*
 * Rebuilds a file from its old content and a patch in a single pass: each piece read from the
 * patch goes through the decoder, whose sink writes the output and hashes the same bytes. The
 * helpers return a failure as non-empty text, which passes upward as the reason. Apply turns
 * exceptions into the same form and is the one place that removes the output.
 */
#include "platform/assets/PatchApplier.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <vector>

#include "platform/assets/PatchFormat.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/detail/PatchDecoder.h"
#include "platform/engine/FileDescriptor.h"
#include "platform/engine/Files.h"
#include "platform/engine/MappedFile.h"

namespace Assets {
namespace {

using Engine::Files;

constexpr size_t PatchReadBytes = 256 * 1024;

// Streams the patch through the decoder into `out`, hashing what is written: "" or the reason.
std::string Decode(const PatchRequest& request, std::string_view old, int out, Sha256& hasher) {
    const Engine::FileDescriptor patch(::open(request.patchPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!patch) return request.patchPath + ": cannot open: " + Files::ErrnoText(errno);
    detail::PatchDecoder decoder(old, request.size);
    // Hashes a piece only after it was written in full, so the digest covers exactly the bytes
    // handed to the output file.
    const auto sink = [&](const char* data, size_t size) -> std::string {
        if (const int error = Files::WriteAll(out, {data, size}); error != 0)
            return request.outputPath + ": cannot write: " + Files::ErrnoText(error);
        hasher.Update(data, size);
        return {};
    };
    std::vector<char> buffer(PatchReadBytes);
    uint64_t read = 0;
    for (;;) {
        // Looked at before each read; a null pointer means the call cannot be cancelled.
        if (request.cancel && request.cancel->load()) return request.patchPath + ": cancelled";
        const ssize_t n = ::read(patch.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return request.patchPath + ": cannot read: " + Files::ErrnoText(errno);
        if (n == 0) break;
        read += static_cast<uint64_t>(n);
        // Comes before Feed, so a read that passes the limit is never decoded. With a patchSize of
        // 300000, a first read of 262144 bytes passes, and a second that brings the total to
        // 300001 is refused. A shorter patch passes this check.
        if (read > request.patchSize)
            return request.patchPath + ": longer than the manifest's " + std::to_string(request.patchSize) + " bytes";
        if (std::string error = decoder.Feed(buffer.data(), static_cast<size_t>(n), sink); !error.empty())
            return request.patchPath + ": " + error;
    }
    // Only at end of file is it known that no more input follows, so the decoder gets its last
    // chance to object here.
    if (std::string error = decoder.Finish(); !error.empty()) return request.patchPath + ": " + error;
    return {};
}

// Everything but the removal of a failed output.
std::string ApplyAndVerify(const PatchRequest& request) {
    const Engine::MappedFile old(request.oldPath, PatchFormat::MaxPatchedFileBytes);
    Engine::FileDescriptor out(::open(request.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!out) return request.outputPath + ": cannot create: " + Files::ErrnoText(errno);
    Sha256 hasher;
    if (std::string error = Decode(request, old.Bytes(), out.get(), hasher); !error.empty()) return error;
    // The decoder already held the result to the manifest's size; the hash is the full check that
    // the old content was the one the patch was made from.
    const std::string digest = hasher.FinishHex();
    // Compares text exactly, so request.sha256 must be in the form FinishHex gives.
    if (digest != request.sha256)
        return request.outputPath + ": the patched result does not match the manifest (SHA-256 " + digest +
               ", expected " + request.sha256 + ")";
    if (request.flush && ::fsync(out.get()) != 0) return request.outputPath + ": cannot flush: " + Files::ErrnoText(errno);
    // Closed by hand because close can still report a write error, which the destructor could not
    // return.
    if (out.Close() != 0) return request.outputPath + ": cannot write: " + Files::ErrnoText(errno);
    return {};
}

}  // namespace

PatchResult PatchApplier::Apply(const PatchRequest& request) {
    PatchResult result;
    try {
        result.error = ApplyAndVerify(request);
    } catch (const std::exception& e) {  // the old file cannot be mapped, no memory
        result.error = e.what();
    }
    // Also runs when mapping the old file failed before the output was opened, so a file already
    // at that path goes too.
    if (!result.Ok()) ::unlink(request.outputPath.c_str());
    return result;
}

}  // namespace Assets
