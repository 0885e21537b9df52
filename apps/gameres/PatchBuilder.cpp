/*
 * Makes a binary patch that turns one file into another, using zstd with the old content as a
 * prefix the new content can refer to. Make maps both files, Compress streams the patch into a
 * temporary file while hashing it, and the hash becomes the final file name. Only after the rename
 * does CheckPatch apply the patch and compare the outcome with the expected content. A patch that
 * would be too large gives an empty result, while a failure throws; neither leaves the new patch
 * file behind.
 */
#include "apps/gameres/PatchBuilder.h"

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_c_stableInBuffer, ZSTD_CCtx_refPrefix_advanced
#include <zstd.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/assets/PatchApplier.h"
#include "platform/assets/PatchFormat.h"
#include "platform/assets/Sha256.h"
#include "platform/engine/FileDescriptor.h"
#include "platform/engine/Files.h"
#include "platform/engine/MappedFile.h"

namespace GameRes {
namespace {

namespace fs = std::filesystem;
using Engine::Files;

// Size of the buffer through which Compress drains zstd's output, 1 MiB; a longer patch takes
// several rounds.
constexpr size_t OutputBytes = 1 << 20;

struct ContextFree {
    void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
};

// A temporary file in the output folder, removed unless it was renamed to its final name.
class TemporaryPatch {
public:
    explicit TemporaryPatch(const fs::path& dir) {
        static std::atomic<int> counter{0};
        // The process id and the counter keep names apart between processes and between patches
        // made in one process. The counter is atomic, so threads can create patches at the same
        // time.
        path_ = (dir / (".patch-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp")).string();
        // O_EXCL makes the call fail if the name exists, so the destructor never unlinks a file
        // that this object did not create.
        file_ = Engine::FileDescriptor(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (!file_) throw Engine::FileError(path_, "cannot create: " + Files::ErrnoText(errno));
    }
    ~TemporaryPatch() {
        file_.Close();
        if (!renamed_) ::unlink(path_.c_str());
    }
    TemporaryPatch(const TemporaryPatch&) = delete;
    TemporaryPatch& operator=(const TemporaryPatch&) = delete;

    const std::string& Path() const { return path_; }
    void Write(const char* data, size_t size) {
        if (const int error = Files::WriteAll(file_.get(), {data, size}); error != 0)
            throw Engine::FileError(path_, "cannot write: " + Files::ErrnoText(error));
    }
    // Flushed to storage and closed, then given its final name.
    void CommitAs(const std::string& finalPath) {
        // The flush must come before the rename, or a crash could leave the final name on a file
        // whose content never reached storage.
        if (::fsync(file_.get()) != 0 || file_.Close() != 0)
            throw Engine::FileError(path_, "cannot write: " + Files::ErrnoText(errno));
        if (::rename(path_.c_str(), finalPath.c_str()) != 0)
            throw Engine::FileError(finalPath, "cannot rename into place: " + Files::ErrnoText(errno));
        // Set only after the rename succeeded; an exception before this point leaves the
        // destructor to delete the temporary file.
        renamed_ = true;
    }

private:
    std::string path_;
    Engine::FileDescriptor file_;
    bool renamed_ = false;
};

// zstd returns errors inside its size_t results, so each result goes through here before it is
// used as a number.
void Check(size_t code, const std::string& what) {
    if (ZSTD_isError(code)) throw std::runtime_error(what + ": zstd: " + ZSTD_getErrorName(code));
}

// A compression context set up for one patch from `old` to content of `newSize` bytes.
std::unique_ptr<ZSTD_CCtx, ContextFree> PatchContext(std::string_view old, uint64_t newSize, const std::string& what) {
    std::unique_ptr<ZSTD_CCtx, ContextFree> context(ZSTD_createCCtx());
    if (!context) throw std::bad_alloc();
    ZSTD_CCtx* c = context.get();
    Check(ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, PatchBuilder::Level), what);
    // The window is derived from both sizes because matches into the old content have to reach
    // back over the new content already compressed as well.
    Check(ZSTD_CCtx_setParameter(c, ZSTD_c_windowLog, Assets::PatchFormat::WindowLog(old.size(), newSize)), what);
    Check(ZSTD_CCtx_setParameter(c, ZSTD_c_enableLongDistanceMatching, 1), what);
    // Writes the content size into the frame header. It is known there because the size is pledged
    // below, and zstd fails if the input turns out to have another length.
    Check(ZSTD_CCtx_setParameter(c, ZSTD_c_contentSizeFlag, 1), what);
    // The new file is mapped and handed over whole, so zstd reads it in place instead of copying
    // it into a window buffer of its own.
    Check(ZSTD_CCtx_setParameter(c, ZSTD_c_stableInBuffer, 1), what);
    Check(ZSTD_CCtx_setPledgedSrcSize(c, newSize), what);
    // The prefix is referenced, not copied, so the memory behind `old` must outlive the
    // compression. It also applies to a single frame only, which is why each patch gets a new
    // context.
    Check(ZSTD_CCtx_refPrefix_advanced(c, old.data(), old.size(), ZSTD_dct_rawContent), what);
    return context;
}

// The default value, with kept false, means that the patch was given up; size and sha256 describe
// the patch only when kept is true.
struct Compressed {
    bool kept = false;
    uint64_t size = 0;
    std::string sha256;
};

// Streams the patch into `out`, giving up as soon as it passes `limit` bytes.
Compressed Compress(std::string_view old, std::string_view content, uint64_t limit, TemporaryPatch& out,
                    const std::string& what) {
    auto context = PatchContext(old, content.size(), what);
    std::vector<char> buffer(OutputBytes);
    // Stays the same object over all rounds: zstd advances its position, and the stable input
    // setting requires the buffer itself not to change between calls.
    ZSTD_inBuffer input{content.data(), content.size(), 0};
    Assets::Sha256 hasher;
    Compressed result;
    for (;;) {
        ZSTD_outBuffer output{buffer.data(), buffer.size(), 0};
        // ZSTD_e_end is right from the first call since the whole input is present. The result is
        // what is still to be flushed, and 0 means the frame is complete.
        const size_t remaining = ZSTD_compressStream2(context.get(), &output, &input, ZSTD_e_end);
        Check(remaining, what);
        result.size += output.pos;
        // Tested before the write, so at most `limit` bytes reach the file. A patch of exactly
        // `limit` bytes is kept.
        if (result.size > limit) return {};
        out.Write(buffer.data(), output.pos);
        hasher.Update(buffer.data(), output.pos);
        if (remaining == 0) break;
    }
    result.kept = true;
    result.sha256 = hasher.FinishHex();
    return result;
}

// Applies the patch as a client would; throws when it does not give the new content exactly.
void CheckPatch(const PatchInput& input, const std::string& patchPath, const Compressed& patch, uint64_t newSize) {
    // Only reserves a name for the rebuilt file. It is never committed, so the destructor deletes
    // it whether or not the check succeeds.
    TemporaryPatch result(input.outDir);
    const Assets::PatchResult applied = Assets::PatchApplier::Apply({.oldPath = input.oldPath,
                                                                     .patchPath = patchPath,
                                                                     .patchSize = patch.size,
                                                                     .outputPath = result.Path(),
                                                                     .size = newSize,
                                                                     .sha256 = input.newSha256});
    if (!applied.Ok())
        throw std::runtime_error(patchPath + ": the patch from " + input.oldPath + " does not reproduce " +
                                 input.newPath + ": " + applied.error);
}

}  // namespace

std::optional<PatchMade> PatchBuilder::Make(const PatchInput& input) {
    const uint64_t limit = Assets::PatchFormat::MaxPatchedFileBytes;
    // A file above the limit is not an error; the pair simply gets no patch. A size equal to the
    // limit is still accepted.
    if (fs::file_size(input.oldPath) > limit || fs::file_size(input.newPath) > limit) return std::nullopt;
    // Both mappings live until the end of Make, which Compress relies on, since zstd reads the old
    // and the new content in place.
    const Engine::MappedFile old(input.oldPath, limit);
    const Engine::MappedFile content(input.newPath, limit);
    const std::string what = "patch from " + input.oldPath + " to " + input.newPath;
    // The fraction is cut off: a share of 0.5 would allow 500 bytes for a new file of 1001. New
    // content of 0 bytes allows 0, which any zstd frame exceeds.
    const auto largest = static_cast<uint64_t>(static_cast<double>(content.Size()) * MaxShareOfNewFile);

    TemporaryPatch out(input.outDir);
    const Compressed patch = Compress(old.Bytes(), content.Bytes(), largest, out, what);
    // On this return the destructor of `out` removes the partly written patch.
    if (!patch.kept) return std::nullopt;
    // Named by the hash of the patch itself, not of the file it produces, so patches from
    // different old versions to the same new file get different names unless their bytes are
    // equal.
    PatchMade made{patch.sha256 + Assets::PatchFormat::Extension, patch.size, patch.sha256};
    const std::string finalPath = (fs::path(input.outDir) / made.fileName).string();
    out.CommitAs(finalPath);
    try {
        CheckPatch(input, finalPath, patch, content.Size());
    } catch (...) {
        ::unlink(finalPath.c_str());
        // After the commit the destructor of `out` no longer deletes anything, so the failed patch
        // had to be unlinked here under its final name before the error goes on to the caller.
        throw;
    }
    return made;
}

}  // namespace GameRes
