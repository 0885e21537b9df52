// Updates that fetch changed files as patches, against the tool's server: the exact new bytes,
// totals that are the bytes really sent, and every way a patch can fail ending in the right
// content with one warning.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "apps/gameres/BuiltinInstaller.h"
#include "apps/gameres/CdnServer.h"
#include "apps/gameres/PatchCoverage.h"
#include "platform/assets/RawBytesAsset.h"
#include "platform/engine/Log.h"
#include "tests/gameres/GameResFixture.h"

using namespace GameResTest;
using Assets::OperationStatus;
using AssetsTest::RandomBytes;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Builds two versions of a small package on a local CDN folder and updates a fresh client from one
// to the other, checking content, traffic, log and leftovers. Update drives the client from start
// to finished download and returns its figures, while BytesServed and RequestsOf read the server's
// own request list, so the client's sums are checked against an independent count. That list grows
// throughout a test, so tests note its length first and look only at later requests. The failure
// cases damage the patch or the old content at a chosen moment and expect the whole file instead.
const std::string Big = "Assets/GameRes/textures/atlas.bin";
const std::string Note = "Assets/GameRes/note.txt";

// v2's atlas: v1's with a few scattered blocks rewritten and one run inserted.
std::string Edited(std::string atlas) {
    // With 1500000 bytes this rewrites four blocks, at 50000, 450000, 850000 and 1250000, since
    // the next step, 1650000, is past the end. The offset is the seed, so each block gets its own
    // bytes and every run the same ones.
    for (size_t at = 50000; at + 4096 < atlas.size(); at += 400000) atlas.replace(at, 4096, RandomBytes(4096, static_cast<uint32_t>(at)));
    // The insertion at 750000 moves everything behind it by 3000 bytes, so a patch that only
    // compared equal offsets would find nothing to reuse in the second half. The new size is
    // 1503000.
    atlas.insert(atlas.size() / 2, RandomBytes(3000, 7));
    return atlas;
}

// Must stay above V1 and V2: globals in one source file are initialised from top to bottom, and
// both are made from this string.
const std::string AtlasV1 = RandomBytes(1500000, 1);
const AssetsTest::Files V1 = {{"textures/atlas.bin", AtlasV1}, {"note.txt", "v1 note"}, {"small.txt", "same"}};
const AssetsTest::Files V2 = {{"textures/atlas.bin", Edited(AtlasV1)}, {"note.txt", "v2 note"}, {"small.txt", "same"}};

class PatchDownloadTest : public ServedFixture {
protected:
    void SetUp() override {
        ServedFixture::SetUp();
        // The sink is in place before the builds, so it also records what they log. Tests that
        // count messages after a first update clear it themselves.
        log = std::make_shared<Engine::CaptureSink>();
        Engine::Log::SetSinks({log});
        // v1 has to be built before v2, because the patch in v2 is made from v1's content.
        v1 = Build("v1", V1).manifest;
        v2 = Build("v2", V2).manifest;
    }
    void TearDown() override {
        ServedFixture::TearDown();
        Engine::Log::SetSinks({});
    }

    // at throws when the build made no patch, so a test stops there instead of reading an element
    // that is not present.
    Assets::ManifestPatch AtlasPatch() const { return v2.Find(Big)->patches.at(0); }

    struct Outcome {
        OperationStatus status = OperationStatus::None;
        std::string error;
        int64_t totalBytes = 0;    // what the update dialog shows
        int64_t currentBytes = 0;  // the last progress notice
        // Differs from totalBytes only when a patch was given up: the total then grows from patch
        // plus note to 1503007, the whole atlas and the 7-byte note.
        int64_t finalTotal = 0;    // the total once the download is over
    };
    // A fresh start at `version`: initialise (size checks only), activate, download what is
    // missing; `beforeDownload` runs between creating the downloader and starting it.
    Outcome Update(const std::string& version, const std::function<void()>& beforeDownload = {}) {
        Restart();
        Outcome outcome;
        // A failed initialisation returns the untouched outcome, so the status stays None and the
        // error empty, while a manifest that does not load gives Failed with its message.
        if (Await(package->InitializeAsync(HostParameters(remote)))->Status() != OperationStatus::Succeeded) return outcome;
        remote->SetVersion(version);
        auto load = Await(package->LoadPackageManifestAsync(version, 30));
        if (load->Status() != OperationStatus::Succeeded) return {OperationStatus::Failed, load->Error()};
        auto downloader = package->CreateResourceDownloader(4, 1);
        // Read before beforeDownload can disturb anything, so it is the figure planned while the
        // old content was still in place.
        outcome.totalBytes = downloader->TotalDownloadBytes();
        if (beforeDownload) beforeDownload();
        downloader->BeginDownload();
        Await(downloader, 60);
        outcome.status = downloader->Status();
        outcome.error = downloader->Error();
        outcome.currentBytes = downloader->CurrentDownloadBytes();
        outcome.finalTotal = downloader->TotalDownloadBytes();
        return outcome;
    }

    // Body bytes the server sent for the files of a download (not the version file, manifest and
    // signature): whole files for 200 answers, the rest for 206 answers.
    int64_t BytesServed(size_t fromRequest) const {
        int64_t bytes = 0;
        const auto requests = server->Requests();
        for (size_t i = fromRequest; i < requests.size(); ++i) {
            const auto& r = requests[i];
            // Drops the version file, manifest and signature by the package name and dot in their
            // paths, as the downloader's total does not include them.
            if (r.path.find("GameRes.") != std::string::npos) continue;
            std::error_code ec;
            // The leading slash has to go: joining an absolute path to cdn would discard cdn. The
            // size comes from the folder as it is now, so a file removed since the request is
            // skipped.
            const auto size = static_cast<int64_t>(fs::file_size(cdn / r.path.substr(1), ec));
            if (ec) continue;
            if (r.status == 200) bytes += size;
            // For "bytes=1000-" stoll reads 1000 and stops at the dash, so a 5000-byte file counts
            // 4000. This holds for open-ended ranges, where the answer runs to the end of the
            // file.
            if (r.status == 206) bytes += size - std::stoll(r.range.substr(r.range.find('=') + 1));
        }
        return bytes;
    }
    size_t RequestsOf(const std::string& fileName, size_t fromRequest = 0) const {
        size_t n = 0;
        const auto requests = server->Requests();
        // The slash in front makes the whole file name match, not just the tail of a longer one.
        // Each comparison adds 0 or 1.
        for (size_t i = fromRequest; i < requests.size(); ++i) n += requests[i].path.ends_with("/" + fileName);
        return n;
    }

    std::string Loaded(const std::string& address) {
        auto handle = package->LoadAssetSync<Assets::RawBytesAsset>(address);
        // The error comes back in angle brackets in place of the content, so a failed comparison
        // prints why the load failed.
        if (!handle->IsValid()) return "<" + handle->Error() + ">";
        return std::string(handle->GetAssetObject<Assets::RawBytesAsset>()->Text());
    }
    std::vector<std::string> Warnings() const { return log->Messages(Engine::LogLevel::Warning); }
    // Partial files (downloads, patches, patch results) left in the cache folder.
    std::vector<std::string> PartialLeftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dataFolder / "Packages/GameRes/files"))
            if (entry.path().extension() == ".part") names.push_back(entry.path().filename().string());
        return names;
    }

    std::shared_ptr<Engine::CaptureSink> log;
    Assets::PackageManifest v1, v2;
};

}  // namespace

TEST_F(PatchDownloadTest, TheBuildPatchesTheChangedLargeFileOnly) {
    ASSERT_EQ(v2.Find(Big)->patches.size(), 1u);
    EXPECT_EQ(AtlasPatch().from, v1.Find(Big)->sha256);
    // The changed blocks and the insertion come to 4 * 4096 + 3000 = 19384 random bytes, and the
    // limit is 1503000 / 20 = 75150, which leaves room for the patch's own bookkeeping but not for
    // a copy of the atlas.
    EXPECT_LT(AtlasPatch().size, v2.Find(Big)->size / 20);
    EXPECT_TRUE(v2.Find(Note)->patches.empty()) << "a 7-byte file gains nothing from a patch";
    EXPECT_TRUE(fs::is_regular_file(cdn / "v2" / AtlasPatch().fileName));

    const auto coverage = GameRes::PatchCoverage::Of(cdn.string(), "GameRes", v2);
    ASSERT_EQ(coverage.size(), 1u);
    EXPECT_EQ(coverage[0].version, "v1");
    // The atlas and the note; small.txt is the same in both versions and is not needed. Whole, the
    // two cost 1503007 bytes, and with the patch its size plus 7.
    EXPECT_EQ(coverage[0].neededFiles, 2);
    EXPECT_EQ(coverage[0].changedFiles, 2);
    EXPECT_EQ(coverage[0].patchedFiles, 1);
    EXPECT_EQ(coverage[0].wholeBytes, v2.Find(Big)->size + v2.Find(Note)->size);
    EXPECT_EQ(coverage[0].fetchedBytes, AtlasPatch().size + v2.Find(Note)->size);
}

TEST_F(PatchDownloadTest, AnUpdateFetchesThePatchAndEndsWithTheExactNewBytes) {
    ASSERT_EQ(Update("v1").status, OperationStatus::Succeeded);
    // Requests up to here belong to the v1 download, which fetched the atlas whole, so the counts
    // below start after them.
    const size_t mark = server->Requests().size();
    log->Clear();

    const Outcome outcome = Update("v2");
    ASSERT_EQ(outcome.status, OperationStatus::Succeeded) << outcome.error;
    EXPECT_EQ(Loaded(Big), V2.at("textures/atlas.bin"));
    EXPECT_EQ(Loaded(Note), "v2 note");
    EXPECT_EQ(RequestsOf(AtlasPatch().fileName, mark), 1u);
    EXPECT_EQ(RequestsOf(v2.Find(Big)->fileName, mark), 0u) << "the whole file must not be fetched";

    // The dialog's figure is what went over the wire, and what the progress ends at.
    EXPECT_EQ(outcome.totalBytes, static_cast<int64_t>(AtlasPatch().size + v2.Find(Note)->size));
    // Compares two independent sums: the sizes of the files the server answered with and the total
    // the downloader announced beforehand.
    EXPECT_EQ(BytesServed(mark), outcome.totalBytes);
    EXPECT_EQ(outcome.currentBytes, outcome.totalBytes);
    EXPECT_EQ(outcome.finalTotal, outcome.totalBytes);
    EXPECT_TRUE(log->Contains("1 of 2 files come as patches"));
    EXPECT_THAT(Warnings(), testing::IsEmpty());
    EXPECT_THAT(PartialLeftovers(), testing::IsEmpty()) << "the patch and its result are gone once committed";
}

TEST_F(PatchDownloadTest, APatchThatCannotBeUsedFallsBackToTheWholeFileWithOneWarning) {
    // The two hooks differ in what the client knows. Damage done in beforeUpdate is there when the
    // download set is made; damage done in beforeDownload comes when the patch is already planned.
    struct Case {
        const char* label;
        std::function<void()> beforeUpdate;    // after the cache is at v1
        std::function<void()> beforeDownload;  // after the download set was computed
        const char* reason;
    } cases[] = {
        {"corrupted patch on the CDN",
         [&] { server->SetFaults({.corruptByte = true, .faultPattern = ".patch"}); }, {}, "SHA-256 mismatch"},
        {"patch missing on the CDN", [&] { fs::remove(cdn / "v2" / AtlasPatch().fileName); }, {}, "HTTP 404"},
        {"old content evicted after the download set was made", {},
         [&] { fs::remove(CacheFiles() / v1.Find(Big)->CacheKey()); }, "is gone"},
        {"old content damaged in the cache (same size)",
         [&] {
             const fs::path path = CacheFiles() / v1.Find(Big)->CacheKey();
             std::string bytes = AssetsTest::ReadText(path);
             // Flipping one bit keeps the size, so the size check at initialisation passes and the
             // damage shows only when the old content is read to apply the patch.
             bytes[bytes.size() / 3] ^= 0x40;
             AssetsTest::WriteText(path, bytes);
         },
         {}, "damaged and is deleted"},
    };
    const fs::path patchFile = cdn / "v2" / AtlasPatch().fileName;
    // Kept before the loop, as the second case deletes the file and the later ones need it again.
    const std::string patchBytes = AssetsTest::ReadText(patchFile);
    for (const auto& c : cases) {
        Restart();
        fs::remove_all(dataFolder);
        // Clears the first case's corruption fault, which would otherwise spoil the patch in the
        // later cases and give them the wrong reason.
        server->SetFaults({});
        AssetsTest::WriteText(patchFile, patchBytes);  // one case removes it
        ASSERT_EQ(Update("v1").status, OperationStatus::Succeeded) << c.label;
        if (c.beforeUpdate) c.beforeUpdate();
        const size_t mark = server->Requests().size();
        log->Clear();

        const Outcome outcome = Update("v2", c.beforeDownload);
        ASSERT_EQ(outcome.status, OperationStatus::Succeeded) << c.label << ": " << outcome.error;
        EXPECT_EQ(Loaded(Big), V2.at("textures/atlas.bin")) << c.label;
        EXPECT_EQ(RequestsOf(v2.Find(Big)->fileName, mark), 1u) << c.label << ": the whole file, once";
        const auto warnings = Warnings();
        // Stops here on any other count, because the lines below index the first warning.
        ASSERT_EQ(warnings.size(), 1u) << c.label << ": " << testing::PrintToString(warnings);
        EXPECT_THAT(warnings[0], HasSubstr(Big)) << c.label;
        EXPECT_THAT(warnings[0], HasSubstr("could not be used")) << c.label;
        EXPECT_THAT(warnings[0], HasSubstr(c.reason)) << c.label;
        EXPECT_THAT(PartialLeftovers(), testing::IsEmpty()) << c.label;
        // The total grew to the whole file, and the progress ends there, not past it.
        EXPECT_EQ(outcome.finalTotal, static_cast<int64_t>(v2.Find(Big)->size + v2.Find(Note)->size)) << c.label;
        // Where patch bytes had already arrived before the fallback, they must not stay in the
        // count, or the progress would end above 1503007.
        EXPECT_EQ(outcome.currentBytes, outcome.finalTotal) << c.label;
    }
}

TEST_F(PatchDownloadTest, TheOldContentMayBeTheBuiltInCopyAlone) {
    // No update to v1 runs here, so the cache never receives the old atlas and the patch can only
    // be applied to the copy installed with the application.
    GameRes::BuiltinInstaller::Install({cdn.string(), streamingAssets.string(), publicKeyFile, "GameRes", "v1"});
    const size_t mark = server->Requests().size();
    const Outcome outcome = Update("v2");
    ASSERT_EQ(outcome.status, OperationStatus::Succeeded) << outcome.error;
    EXPECT_EQ(Loaded(Big), V2.at("textures/atlas.bin"));
    EXPECT_EQ(Loaded("Assets/GameRes/small.txt"), "same") << "unchanged: the built-in copy";
    EXPECT_EQ(RequestsOf(AtlasPatch().fileName, mark), 1u);
    EXPECT_EQ(RequestsOf(v2.Find(Big)->fileName, mark), 0u);
    // The log is not cleared in this test, so the single message covers everything since SetUp.
    EXPECT_EQ(log->Count("1 of 2 files come as patches"), 1u);
    EXPECT_THAT(Warnings(), testing::IsEmpty());
}

TEST_F(PatchDownloadTest, AnInterruptedPatchIsResumedLikeAnyFile) {
    ASSERT_EQ(Update("v1").status, OperationStatus::Succeeded);
    const auto cut = static_cast<int64_t>(AtlasPatch().size / 2);
    // The limit of one fault lets the second request through, and the pattern keeps the cut away
    // from the note.
    server->SetFaults({.cutAfterBytes = cut, .faultLimit = 1, .faultPattern = ".patch"});
    const size_t mark = server->Requests().size();
    const Outcome outcome = Update("v2");
    ASSERT_EQ(outcome.status, OperationStatus::Succeeded) << outcome.error;
    EXPECT_EQ(Loaded(Big), V2.at("textures/atlas.bin"));
    const auto requests = server->Requests();
    std::vector<std::string> ranges;
    for (size_t i = mark; i < requests.size(); ++i)
        if (requests[i].path.ends_with(AtlasPatch().fileName)) ranges.push_back(requests[i].range);
    // Two requests: the first has no Range header and is cut halfway, the second asks for the
    // remainder. Together they carry cut + (size - cut) bytes, exactly the patch.
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], "");
    EXPECT_EQ(ranges[1], "bytes=" + std::to_string(cut) + "-") << "the rest only";
    EXPECT_EQ(outcome.currentBytes, outcome.totalBytes) << "a resumed patch costs no byte twice";
    EXPECT_THAT(Warnings(), testing::IsEmpty());
}
