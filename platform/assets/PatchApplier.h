#pragma once
// PatchApplier: makes an asset's new content from its old content and a patch (PatchFormat),
// streaming the result into a file and checking it at full strength (size and SHA-256 against the
// signed manifest) before it reports success. The download workers use it for patched files;
// `gameres verify` uses it to check a version's patches.
//
//   Assets::PatchRequest request{.oldPath = cachedOld, .patchPath = verifiedPatch,
//                                .patchSize = patch.size, .outputPath = temp,
//                                .size = entry.size, .sha256 = entry.sha256};
//   Assets::PatchResult result = Assets::PatchApplier::Apply(request);
//   if (result.Ok()) rename(temp, final);   // the caller commits; the file is closed (flushed: `flush`)
//
// The patch is outside input even when its hash matched: every limit comes from the request
// (the manifest's sizes), none from the patch; see detail/PatchDecoder.h. Reads the patch in
// 256 KiB pieces and maps the old content, so the heap holds about the new content's size at
// most (zstd's history, see PatchFormat). When it fails, the output file is removed.
//
// Misuse to avoid: passing an old file that another writer may rewrite in place (it is mapped,
// see Engine::MappedFile), or an output path that is a committed file (it is truncated first).
// Any thread; one call per output file at a time.

#include <atomic>
#include <cstdint>
#include <string>

namespace Assets {

struct PatchRequest {
    std::string oldPath;     // the old content, at most PatchFormat::MaxPatchedFileBytes
    std::string patchPath;   // the patch, already checked against its manifest size and hash
    uint64_t patchSize = 0;  // the manifest's size of the patch: more bytes are refused
    std::string outputPath;  // created (or truncated) and written
    uint64_t size = 0;       // the new content's size and SHA-256, from the signed manifest
    std::string sha256;
    const std::atomic<bool>* cancel = nullptr;  // raised: stops within one piece
    bool flush = false;  // also fsync the result before closing it (for a commit that must survive a power cut)
};

struct PatchResult {
    std::string error;  // empty on success, else the reason, naming the file at fault
    bool Ok() const { return error.empty(); }
};

class PatchApplier final {
public:
    [[nodiscard]] static PatchResult Apply(const PatchRequest& request);
};

}  // namespace Assets
