#pragma once
// PatchFormat: the rules a binary patch between two contents of an asset follows, shared by the
// tool that makes patches (apps/gameres) and the client that applies them (PatchApplier).
//
// A patch is one zstd frame made with the old content as a raw prefix ("patch-from"): decoding
// it with the same old content referenced gives the new content. The frame declares the new
// content's size, and its window covers the old content followed by the new one, so every byte
// of the old content can be referenced from anywhere in the new. The window is fixed by the two
// sizes (WindowLog), which the signed manifest gives the client, so a client refuses any frame
// that asks for more memory than the sizes justify.
//
// Memory on the device while applying: zstd keeps the new content produced so far as its
// history, at most the window and never more than the declared size, so about the new content's
// size (plus about 0.5 MiB of buffers); the old content is mapped, not read into the heap. That
// is why patches are made only between contents of at most MaxPatchedFileBytes each: larger
// assets are always downloaded whole.
//
//   int windowLog = Assets::PatchFormat::WindowLog(oldSize, newSize);  // 0: no patch for these

#include <cstdint>

namespace Assets {

class PatchFormat final {
public:
    // The extension of patch file names ("<sha256 of the patch>.patch").
    static constexpr const char* Extension = ".patch";
    // Largest old or new content a patch is made for and applied to (256 MiB each).
    static constexpr uint64_t MaxPatchedFileBytes = 256ull << 20;
    // Patches one asset may list; more fail the manifest.
    static constexpr int MaxPatchesPerAsset = 16;
    // zstd's smallest window, and the largest these sizes can need (2 x 256 MiB).
    static constexpr int MinWindowLog = 10;
    static constexpr int MaxWindowLog = 29;

    // The smallest window (log2 of its bytes, at least MinWindowLog) that holds `oldSize` bytes
    // followed by `newSize` bytes; 0 when either is larger than MaxPatchedFileBytes.
    static constexpr int WindowLog(uint64_t oldSize, uint64_t newSize) {
        if (oldSize > MaxPatchedFileBytes || newSize > MaxPatchedFileBytes) return 0;
        int log = MinWindowLog;
        while ((uint64_t{1} << log) < oldSize + newSize) ++log;
        return log;
    }
};

static_assert(PatchFormat::WindowLog(PatchFormat::MaxPatchedFileBytes, PatchFormat::MaxPatchedFileBytes) ==
                  PatchFormat::MaxWindowLog,
              "MaxWindowLog must be the window of the two largest contents");

}  // namespace Assets
