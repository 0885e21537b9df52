#pragma once
// PatchBuilder: makes the patch (see Assets::PatchFormat) that turns one content of an asset into
// a newer one, for `gameres build --patch-from`.
//
//   auto made = GameRes::PatchBuilder::Make({.oldPath = "cdn/v1/<old>.bin", .newPath = "stage/<new>.bin",
//                                            .newSha256 = entry.sha256, .outDir = "stage"});
//   if (made) entry.patches.push_back({oldSha256, made->fileName, made->size, made->sha256});
//
// zstd's "patch-from" mode: the old content is the raw prefix of one frame holding the new
// content, with long-distance matching on and a window that covers both, so unchanged runs
// anywhere in the old file become short references. The patch is kept only when it is at most
// MaxShareOfNewFile of the new file: content that is already compressed or encrypted changes
// everywhere and gains nothing. A kept patch has been applied once with the client's own
// PatchApplier and gave the new content exactly, so a patch the client cannot apply is never
// published.
//
// Memory: both files are mapped, not read into the heap, and the patch is streamed to its file;
// the heap holds zstd's match-finder tables, which grow with the window (about 20 MiB for two
// 64 MiB files, and about 100 MiB at the limit). Files larger than
// Assets::PatchFormat::MaxPatchedFileBytes get no patch. Time: about a second per 64 MiB.
// Errors (unreadable files, a full disk) are std::runtime_error naming the file; a patch that is
// not worth keeping is no error.

#include <cstdint>
#include <optional>
#include <string>

namespace GameRes {

struct PatchInput {
    std::string oldPath;    // the old content (a file of an earlier version)
    std::string newPath;    // the new content
    std::string newSha256;  // its SHA-256, to check the patch against
    std::string outDir;     // where the patch file goes, named "<sha256>.patch"
};

struct PatchMade {
    std::string fileName;
    uint64_t size = 0;
    std::string sha256;
};

class PatchBuilder final {
public:
    // A patch larger than this share of the new file is dropped.
    static constexpr double MaxShareOfNewFile = 0.6;
    // zstd's level for patches. Measured on 64 MiB files with 5% changed: 9 makes patches within
    // 2% of the smallest any level made, in under a second; the levels above 12 (optimal
    // parsing) take 40 to 90 seconds over a prefix that large for no smaller a patch. Decoding
    // speed does not depend on the level.
    static constexpr int Level = 9;

    // The patch, or nullopt when none is kept (too large a share, or a file over the limit).
    static std::optional<PatchMade> Make(const PatchInput& input);
};

}  // namespace GameRes
