// The patch maker: which patches it keeps, that a kept patch gives the new bytes exactly, and
// that nothing but the patch is left in the output folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "apps/gameres/PatchBuilder.h"
#include "platform/assets/PatchApplier.h"
#include "platform/assets/PatchFormat.h"
#include "platform/assets/Sha256.h"
#include "tests/assets/TestSupport.h"

using AssetsTest::RandomBytes;
namespace fs = std::filesystem;

namespace {

// Directory iteration has no fixed order, so the result can only be compared as it stands with an
// empty list or a list of one name.
std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
}

class PatchBuilderTest : public testing::Test {
protected:
    // Both inputs are rewritten on each call, but the output folder is not emptied, so a test that
    // calls this repeatedly also sees what earlier calls left there. The hash passed is that of
    // newBytes; the wrong-hash test therefore calls the builder directly.
    std::optional<GameRes::PatchMade> Make(const std::string& oldBytes, const std::string& newBytes) {
        AssetsTest::WriteText(oldPath, oldBytes);
        AssetsTest::WriteText(newPath, newBytes);
        fs::create_directories(out);
        return GameRes::PatchBuilder::Make(
            {.oldPath = oldPath.string(), .newPath = newPath.string(), .newSha256 = Assets::Sha256::OfBytes(newBytes),
             .outDir = out.string()});
    }

    // Must stay declared before the paths: members are initialised in declaration order, and each
    // path is built from it.
    AssetsTest::TempDir temp;
    fs::path oldPath = temp / "old.bin";
    fs::path newPath = temp / "new.bin";
    fs::path out = temp / "out";
};

}  // namespace

TEST_F(PatchBuilderTest, KeepsASmallPatchThatGivesTheNewBytes) {
    // Each random block uses its own seed, so the replaced and inserted bytes do not occur in the
    // old file and the patch has to carry them.
    const std::string old = RandomBytes(2 << 20, 1);
    std::string changed = old;
    changed.replace(100000, 3000, RandomBytes(3000, 2));        // changed in place
    changed.insert(900000, RandomBytes(5000, 3));               // inserted: the rest moves
    // Offsets refer to the string as already edited: after the 5000 bytes inserted at 900000, this
    // removes old bytes 1495000 to 1514999.
    changed.erase(1500000, 20000);                              // removed
    auto made = Make(old, changed);
    ASSERT_TRUE(made);
    // 3000 replaced and 5000 inserted bytes make 8000 that cannot be copied from the old file,
    // which leaves under 4000 for everything else.
    EXPECT_LT(made->size, 12000u) << "only the new bytes and a few references";
    // The name comes from the hash of the patch file itself, not of the new content.
    EXPECT_EQ(made->fileName, made->sha256 + Assets::PatchFormat::Extension);
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{made->fileName}) << "no temporary file left";
    EXPECT_EQ(Assets::Sha256::OfFile((out / made->fileName).string()), made->sha256);

    auto applied = Assets::PatchApplier::Apply({.oldPath = oldPath.string(),
                                                .patchPath = (out / made->fileName).string(),
                                                .patchSize = made->size,
                                                .outputPath = (temp / "result").string(),
                                                .size = changed.size(),
                                                .sha256 = Assets::Sha256::OfBytes(changed)});
    ASSERT_TRUE(applied.Ok()) << applied.error;
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of about 2 MB.
    EXPECT_TRUE(AssetsTest::ReadText(temp / "result") == changed);
}

TEST_F(PatchBuilderTest, DropsPatchesThatSaveTooLittle) {
    const std::string old = RandomBytes(1 << 20, 4);
    std::string mostlyNew = old;
    mostlyNew.replace(0, 700000, RandomBytes(700000, 5));  // 67% new bytes: the patch cannot reach 60%
    struct Case {
        const char* label;
        std::string oldBytes, newBytes;
    } cases[] = {
        {"unrelated content (compressed or encrypted)", old, RandomBytes(1 << 20, 6)},
        {"two thirds rewritten", old, mostlyNew},
        {"from nothing, incompressible", "", RandomBytes(4096, 7)},
    };
    for (const auto& c : cases) {
        // A patch not worth keeping is a normal outcome, reported as an empty optional rather than
        // an exception.
        EXPECT_FALSE(Make(c.oldBytes, c.newBytes)) << c.label;
        EXPECT_THAT(FilesIn(out), testing::IsEmpty()) << c.label;
    }
}

TEST_F(PatchBuilderTest, FilesOverTheLimitGetNoPatch) {
    // Sparse files: the size alone decides, nothing is read.
    AssetsTest::WriteText(oldPath, "");
    // One byte past the limit, so the test pins the boundary itself; only the old file is too
    // large.
    fs::resize_file(oldPath, Assets::PatchFormat::MaxPatchedFileBytes + 1);
    AssetsTest::WriteText(newPath, "small");
    fs::create_directories(out);
    EXPECT_FALSE(GameRes::PatchBuilder::Make({.oldPath = oldPath.string(), .newPath = newPath.string(),
                                              .newSha256 = Assets::Sha256::OfBytes("small"), .outDir = out.string()}));
    EXPECT_THAT(FilesIn(out), testing::IsEmpty());
}

TEST_F(PatchBuilderTest, AWrongHashOfTheNewFileFailsTheBuildAndKeepsNothing) {
    const std::string old = RandomBytes(100000, 8);
    std::string changed = old;
    // One flipped bit keeps the two files almost equal, so saving too little is no reason to drop
    // this patch and the hash decides.
    changed[500] ^= 1;
    AssetsTest::WriteText(oldPath, old);
    AssetsTest::WriteText(newPath, changed);
    fs::create_directories(out);
    try {
        GameRes::PatchBuilder::Make({.oldPath = oldPath.string(), .newPath = newPath.string(),
                                     .newSha256 = Assets::Sha256::OfBytes(old), .outDir = out.string()});
        // FAIL returns from the test, so the folder check below runs only after the expected
        // exception was caught.
        FAIL() << "a patch that does not reproduce the expected content must fail the build";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("does not reproduce"));
    }
    EXPECT_THAT(FilesIn(out), testing::IsEmpty());
}
