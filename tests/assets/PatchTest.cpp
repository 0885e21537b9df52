// Patches between two contents of an asset: the window rule, the applier on good patches fed in
// any piece sizes, and its refusals of every kind of bad patch, each leaving no output behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_CCtx_refPrefix_advanced, to craft frames the tool never makes
#include <zstd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/assets/PatchApplier.h"
#include "platform/assets/PatchFormat.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/detail/PatchDecoder.h"
#include "platform/assets/detail/PatchPlan.h"
#include "tests/assets/TestSupport.h"

using Assets::PatchFormat;
using testing::HasSubstr;
using AssetsTest::RandomBytes;
namespace fs = std::filesystem;

namespace {

// `old` with a few scattered runs replaced: what a patch is for.
std::string Edited(std::string bytes) {
    // With the fixture's 300000 bytes the runs start at 1000, 38000 and so on up to 297000: nine
    // runs, 576 bytes changed. Each run is replaced by as many bytes as it had, so the size stays
    // the same. Input of 1064 bytes or fewer comes back unchanged.
    for (size_t at = 1000; at + 64 < bytes.size(); at += 37000) bytes.replace(at, 64, RandomBytes(64, static_cast<uint32_t>(at)));
    return bytes;
}

struct FrameOptions {
    bool contentSize = true;  // declare the new size in the frame header
};

// A patch-from frame made with zstd directly, so that tests can also make frames that break
// the rules the tool follows.
std::string Frame(const std::string& old, const std::string& content, FrameOptions options = {}) {
    ZSTD_CCtx* c = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, 3);
    // The window has to reach back over the old content from anywhere in the new. For the fixture
    // that is 300000 + 300000 bytes, more than 2^19, so the log is 20.
    ZSTD_CCtx_setParameter(c, ZSTD_c_windowLog, PatchFormat::WindowLog(old.size(), content.size()));
    ZSTD_CCtx_setParameter(c, ZSTD_c_enableLongDistanceMatching, 1);
    ZSTD_CCtx_setParameter(c, ZSTD_c_contentSizeFlag, options.contentSize ? 1 : 0);
    // zstd keeps only a reference to the prefix, and only for the next frame, so `old` must stay
    // alive until ZSTD_compress2 returns. Raw content makes zstd treat the bytes as plain history,
    // even if they happen to begin like a zstd dictionary.
    ZSTD_CCtx_refPrefix_advanced(c, old.data(), old.size(), ZSTD_dct_rawContent);
    std::string out(ZSTD_compressBound(content.size()), '\0');
    // The buffer has the size ZSTD_compressBound gives, so one call writes the whole frame, also
    // for empty content.
    const size_t n = ZSTD_compress2(c, out.data(), out.size(), content.data(), content.size());
    ZSTD_freeCCtx(c);
    // An EXPECT, because ASSERT cannot be used in a function that returns a value. On an error the
    // caller gets an empty patch.
    EXPECT_FALSE(ZSTD_isError(n)) << ZSTD_getErrorName(n);
    out.resize(ZSTD_isError(n) ? 0 : n);
    return out;
}

// A frame header written by hand, for claims zstd's own encoder never makes for these sizes: a
// window descriptor (windowLog > 0; else a single-segment frame) and a dictionary id (non-zero).
std::string FrameHeader(uint64_t contentSize, int windowLog, uint8_t dictId = 0) {
    std::string header = {'\x28', '\xB5', '\x2F', '\xFD'};
    // The top two bits ask for the 8-byte size, 0x20 marks a single segment and the lowest bit a
    // one-byte dictionary id. So windowLog 24 gives 0xC0, and no window with dictionary id 7 gives
    // 0xE1.
    const uint8_t descriptor = 0xC0 | (windowLog ? 0 : 0x20) | (dictId ? 1 : 0);  // 8-byte content size
    header += static_cast<char>(descriptor);
    // The exponent sits in the upper five bits and counts from 10: 24 becomes 14 << 3 = 0x70, a
    // window of 16 MiB. A non-zero windowLog under 10 cannot be written this way. The format fixes
    // the order of the fields: window, dictionary id, content size.
    if (windowLog) header += static_cast<char>((windowLog - 10) << 3);
    if (dictId) header += static_cast<char>(dictId);
    // Lowest byte first: 300000 is written as E0 93 04 and five zero bytes.
    for (int i = 0; i < 8; ++i) header += static_cast<char>((contentSize >> (8 * i)) & 0xff);
    return header + std::string(16, '\0');  // the start of a block; the header alone is refused
}

// A skippable frame of `size` bytes of content.
std::string SkippableFrame(uint32_t size) {
    std::string frame = {'\x50', '\x2A', '\x4D', '\x18'};
    // The length follows the magic as four bytes, lowest first, so a size of 16 is written 10 00
    // 00 00.
    for (int i = 0; i < 4; ++i) frame += static_cast<char>((size >> (8 * i)) & 0xff);
    return frame + std::string(size, 'x');
}

// Each test gets its own instance, and with it its own folder and the same pair of contents. Apply
// rewrites both input files on every call, so a test can call it repeatedly with different bytes;
// it does not clear the output path in between.
class PatchTest : public testing::Test {
protected:
    // Writes the files and applies `patch` to `oldBytes`, expecting `content` (size and hash).
    Assets::PatchResult Apply(const std::string& oldBytes, const std::string& patch, const std::string& content,
                              uint64_t patchSize = 0, const std::atomic<bool>* cancel = nullptr) {
        AssetsTest::WriteText(oldPath, oldBytes);
        AssetsTest::WriteText(patchPath, patch);
        // A patchSize of 0 stands for the real length of the patch, so a test passes a number only
        // when it wants the declared length to be wrong.
        return Assets::PatchApplier::Apply({.oldPath = oldPath.string(),
                                            .patchPath = patchPath.string(),
                                            .patchSize = patchSize ? patchSize : patch.size(),
                                            .outputPath = outputPath.string(),
                                            .size = content.size(),
                                            .sha256 = Assets::Sha256::OfBytes(content),
                                            .cancel = cancel});
    }

    // Members are initialised in the order they are declared: the folder must come before the
    // paths built from it, and `old` before `content`.
    AssetsTest::TempDir temp;
    fs::path oldPath = temp / "old.bin";
    fs::path patchPath = temp / "x.patch";
    fs::path outputPath = temp / "new.bin.patched";
    const std::string old = RandomBytes(300000, 1);
    const std::string content = Edited(old);
};

}  // namespace

// The expected log is the smallest power of two that holds both sizes together, never under 10:
// 512 + 512 is exactly 2^10, while 513 + 512 needs 11. Each size is also held to the limit on its
// own, and 0 means that no window is allowed, even where the sum would still fit in 2^29.
TEST(PatchFormatTest, TheWindowHoldsTheOldContentFollowedByTheNew) {
    struct Case {
        const char* label;
        uint64_t oldSize, newSize;
        int windowLog;
    } cases[] = {
        {"empty", 0, 0, 10},
        {"smallest window exactly", 512, 512, 10},
        {"one byte more", 513, 512, 11},
        {"new file alone", 0, 5000, 13},
        {"two 64 MiB files", 64ull << 20, 64ull << 20, 27},
        {"both at the limit", PatchFormat::MaxPatchedFileBytes, PatchFormat::MaxPatchedFileBytes, 29},
        {"old over the limit", PatchFormat::MaxPatchedFileBytes + 1, 1, 0},
        {"new over the limit", 1, PatchFormat::MaxPatchedFileBytes + 1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PatchFormat::WindowLog(c.oldSize, c.newSize), c.windowLog) << c.label;
}

TEST_F(PatchTest, AppliesAPatchToTheExactNewBytes) {
    const std::string patch = Frame(old, content);
    // Random bytes hardly compress by themselves, so a patch under 30000 bytes shows that most of
    // the content is copied from the old bytes. Without this the test could pass on a frame that
    // merely stores the new file.
    ASSERT_LT(patch.size(), content.size() / 10) << "the fixture should make a small patch";
    auto result = Apply(old, patch, content);
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(AssetsTest::ReadText(outputPath), content);
}

TEST_F(PatchTest, ThePatchMayArriveInPiecesOfAnySize) {
    const std::string patch = Frame(old, content);
    // Pieces of one byte split the frame at every possible place, and the last size feeds the
    // whole patch at once.
    for (size_t piece : {size_t{1}, size_t{7}, size_t{18}, size_t{4096}, patch.size()}) {
        // This drives the decoder directly, without files or hash. Each piece size gets a new
        // decoder, since one decoder carries the state of one patch.
        Assets::detail::PatchDecoder decoder(old, content.size());
        std::string out;
        std::string error;
        for (size_t at = 0; at < patch.size() && error.empty(); at += piece)
            error = decoder.Feed(patch.data() + at, std::min(piece, patch.size() - at), [&](const char* p, size_t n) {
                out.append(p, n);
                return std::string();
            });
        // Finish is asked only after clean feeding, so that the first error is the one reported.
        if (error.empty()) error = decoder.Finish();
        EXPECT_EQ(error, "") << "pieces of " << piece;
        // Compared inside EXPECT_TRUE so that a failure does not print 300000 bytes of binary
        // data.
        EXPECT_TRUE(out == content) << "pieces of " << piece;
    }
}

TEST_F(PatchTest, EmptyOldOrNewContentPatches) {
    struct Case {
        const char* label;
        std::string old, content;
    } cases[] = {
        {"from nothing", "", "fresh content that no earlier version had"},
        {"to nothing", "old content", ""},
    };
    // One case compresses against an empty prefix, the other compresses nothing. Both pairs of
    // sizes add up to less than 1024 bytes, so both use the smallest window.
    for (const auto& c : cases) {
        auto result = Apply(c.old, Frame(c.old, c.content), c.content);
        EXPECT_TRUE(result.Ok()) << c.label << ": " << result.error;
        EXPECT_EQ(AssetsTest::ReadText(outputPath), c.content) << c.label;
    }
}

TEST_F(PatchTest, RefusesBadPatchesAndLeavesNoOutput) {
    const std::string good = Frame(old, content);
    std::string flipped = good;
    // XOR with a non-zero value is sure to change the byte, and the length stays as it was.
    flipped[flipped.size() / 2] ^= 0x55;
    // `reason` is a part of the expected message; the empty one matches any message, since what
    // the changed byte breaks depends on where it falls. With another old content the frame still
    // decodes, because Frame adds no checksum, and only the SHA-256 tells. The window case claims
    // 2^24 where 2^20 is enough. The other declared size is 300004 against 300000.
    struct Case {
        const char* label;
        std::string oldBytes, patch;
        const char* reason;
    } cases[] = {
        {"another old content", RandomBytes(old.size(), 2), good, "does not match the manifest (SHA-256"},
        {"truncated", old, good.substr(0, good.size() / 2), "truncated"},
        {"only part of the header", old, good.substr(0, 3), "truncated (frame header)"},
        {"empty", old, "", "the patch is empty"},
        {"trailing bytes", old, good + "x", "data after the end of the patch"},
        {"a second frame", old, good + good, "data after the end of the patch"},
        {"a byte changed inside", old, flipped, ""},
        {"no declared size", old, Frame(old, content, {.contentSize = false}), "does not declare the size"},
        {"another declared size", old, Frame(old, content + "more"), "the manifest says"},
        {"a larger window than the sizes need", old, FrameHeader(content.size(), 24), "asks for a window"},
        {"a dictionary id", old, FrameHeader(content.size(), 0, 7), "names a dictionary"},
        {"a skippable frame", old, SkippableFrame(16), "skippable"},
        {"not zstd at all", old, std::string(64, 'z'), "not a patch"},
    };
    for (const auto& c : cases) {
        // The declared patch length is the true one in every case, so the refusal has to come from
        // the bytes themselves.
        auto result = Apply(c.oldBytes, c.patch, content);
        EXPECT_FALSE(result.Ok()) << c.label;
        EXPECT_THAT(result.error, HasSubstr(c.reason)) << c.label;
        EXPECT_FALSE(fs::exists(outputPath)) << c.label << ": a refused result must not stay";
    }
}

TEST_F(PatchTest, RefusesMoreBytesThanTheManifestAllowsAndMissingFiles) {
    const std::string patch = Frame(old, content);
    // The patch itself is good and only its declared length is one byte short, so nothing but the
    // length check can refuse it.
    auto longer = Apply(old, patch, content, patch.size() - 1);
    EXPECT_THAT(longer.error, HasSubstr("longer than the manifest's"));

    // The flag is set before the call, so the outcome does not depend on timing or a second
    // thread.
    std::atomic<bool> cancel{true};
    auto cancelled = Apply(old, patch, content, 0, &cancel);
    EXPECT_THAT(cancelled.error, HasSubstr("cancelled"));

    // Calls the applier directly from here, because the fixture's Apply would write the old file
    // again. The patch file is still there from the calls above.
    fs::remove(oldPath);
    auto missing = Assets::PatchApplier::Apply({.oldPath = oldPath.string(),
                                                .patchPath = patchPath.string(),
                                                .patchSize = patch.size(),
                                                .outputPath = outputPath.string(),
                                                .size = content.size(),
                                                .sha256 = Assets::Sha256::OfBytes(content)});
    EXPECT_THAT(missing.error, HasSubstr(oldPath.string()));
    EXPECT_FALSE(fs::exists(outputPath));
}

TEST(PatchDecoderTest, RefusesContentsOverTheLimitBeforeReadingThePatch) {
    // A view of the right length over nothing valid: the size alone must be enough to refuse.
    const std::string small = "x";
    Assets::detail::PatchDecoder decoder(small, PatchFormat::MaxPatchedFileBytes + 1);
    const auto sink = [](const char*, size_t) { return std::string(); };
    // The bytes fed are no zstd frame either, so getting the size message shows that the size is
    // judged first.
    EXPECT_THAT(decoder.Feed("abc", 3, sink), HasSubstr("larger than"));
    EXPECT_THAT(decoder.Finish(), HasSubstr("larger than")) << "a refusal sticks";
}

TEST(PatchPlanTest, PicksTheSmallestPatchWhoseOldContentIsHeld) {
    // Each name is one letter repeated 64 times, as long as a SHA-256 in hex, so a wrong pick is
    // easy to see in a failure.
    const std::string a(64, 'a'), b(64, 'b'), c(64, 'c'), n(64, 'e');
    Assets::detail::CacheStore cache("/cache");
    // The cache holds `a` under a key made of the hash and the size, and the built-in package
    // below holds `b`. `c` is in neither, and the test itself creates no files for them.
    cache.Add(a + "_1000");
    Assets::detail::BuiltinPackage builtin;
    builtin.root = "/builtin";
    builtin.version = "1.0.0";
    builtin.manifest = std::make_shared<const Assets::PackageManifest>(
        "GameRes", "1.0.0", std::vector<Assets::ManifestEntry>{{"Assets/GameRes/b.bin", b + ".bin", 2000, b}});
    const std::string builtinB = "/builtin/1.0.0/" + b + ".bin";
    const auto patch = [](const std::string& from, uint64_t size) {
        return Assets::ManifestPatch{from, from.substr(0, 8) + ".patch", size, std::string(64, 'f')};
    };
    // The entry is 5000 bytes. With 300 from `a` and 200 from `b` the smaller wins; the patch of
    // 10 from `c` loses to 300 from `a`, because its old content is not held; a patch of 5000
    // saves nothing, so the whole file is taken.
    struct Case {
        const char* label;
        std::vector<Assets::ManifestPatch> patches;
        std::string oldPath;  // "" for the whole file
    } cases[] = {
        {"old content in the cache", {patch(a, 100)}, "/cache/files/" + a + "_1000"},
        {"old content built in only", {patch(b, 100)}, builtinB},
        {"old content nowhere", {patch(c, 100)}, ""},
        {"no patches", {}, ""},
        {"the smaller of two held", {patch(a, 300), patch(b, 200)}, builtinB},
        {"a held one before one not held", {patch(c, 10), patch(a, 300)}, "/cache/files/" + a + "_1000"},
        {"a patch no smaller than the file", {patch(a, 5000)}, ""},
    };
    for (const auto& c : cases) {
        Assets::ManifestEntry entry{"Assets/GameRes/x.bin", n + ".bin", 5000, n, c.patches};
        const auto plan = Assets::detail::PlanPatches({entry}, builtin, &cache);
        // The plan has one slot per entry, left empty when the whole file is to be fetched. The
        // assertion guards the indexing below.
        ASSERT_EQ(plan.size(), 1u) << c.label;
        EXPECT_EQ(plan[0] ? plan[0]->oldPath : "", c.oldPath) << c.label;
        if (plan[0]) {
            // oldKey is filled only when the old content comes from the cache; built-in content
            // has a path but no key.
            EXPECT_EQ(plan[0]->oldKey.empty(), c.oldPath.starts_with("/builtin")) << c.label;
        }
    }
}
