// A large file fetched in pieces over several connections while the download's other workers
// have nothing else to do: the pieces cover the file exactly once, the part file only ever holds
// a contiguous start of it (so a cut or a kill leaves something to resume), and servers without
// ranges, failing pieces and wrong bytes end as they do for a file in one piece.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "apps/gameres/CdnServer.h"
#include "platform/assets/RawBytesAsset.h"
#include "tests/gameres/GameResFixture.h"

using namespace GameResTest;
using Assets::OperationStatus;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

constexpr uint64_t Piece = 1 << 19;  // PieceBoard::PieceBytes

const AssetsTest::Files& Content() {
    static const AssetsTest::Files files = {{"large.bin", Noise(18 * Piece + 12345, 7)}, {"small.txt", "small"}};
    return files;
}

class PiecesTest : public ServedFixture {
protected:
    void SetUp() override {
        ServedFixture::SetUp();
        built = Build("v1", Content());
    }

    Assets::ManifestEntry Large() const { return *built.manifest.Find("Assets/GameRes/large.bin"); }
    fs::path PartFile() const { return CacheFiles() / (Large().CacheKey() + ".part"); }

    using ServedFixture::Ready;
    void Ready(GameRes::CdnFaults faults) { Ready("v1", std::move(faults)); }

    // The Range headers of the large file's requests, in the order they arrived.
    std::vector<std::string> Ranges() const {
        std::vector<std::string> out;
        for (const auto& r : server->Requests())
            if (r.path.ends_with("/" + Large().fileName)) out.push_back(r.range);
        return out;
    }

    bool LoadsWhole() {
        auto handle = package->LoadAssetSync<Assets::RawBytesAsset>("Assets/GameRes/large.bin");
        return handle->IsValid() && handle->GetAssetObject<Assets::RawBytesAsset>()->Text() == Content().at("large.bin");
    }

    // True when the part file, if any, holds exactly a start of the file.
    bool PartIsAStart() const {
        if (!fs::exists(PartFile())) return true;
        const std::string part = AssetsTest::ReadText(PartFile());
        return Content().at("large.bin").compare(0, part.size(), part) == 0;
    }

    GameRes::BuildResult built;
};

}  // namespace

TEST_F(PiecesTest, ALargeFileComesInPiecesThatCoverItOnce) {
    Ready({});
    ASSERT_EQ(Download(4, 0).status, OperationStatus::Succeeded);
    EXPECT_TRUE(LoadsWhole());
    EXPECT_FALSE(fs::exists(PartFile()));

    const std::regex bounded("bytes=([0-9]+)-([0-9]+)");
    std::vector<std::pair<uint64_t, uint64_t>> pieces;
    for (const auto& range : Ranges()) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(range, m, bounded)) << "every request asks for one piece: " << range;
        pieces.emplace_back(std::stoull(m[1]), std::stoull(m[2]));
    }
    EXPECT_EQ(Ranges().front(), "bytes=0-" + std::to_string(Piece - 1)) << "the writer asks for the first piece";
    std::sort(pieces.begin(), pieces.end());
    ASSERT_EQ(pieces.size(), 19u);
    uint64_t next = 0;
    for (const auto& [first, last] : pieces) {
        EXPECT_EQ(first, next) << "pieces follow each other without a gap or an overlap";
        next = last + 1;
    }
    EXPECT_EQ(next, Large().size);
}

TEST_F(PiecesTest, ServersAndPiecesThatMisbehave) {
    struct Case {
        const char* label;
        GameRes::CdnFaults faults;
        int retryCount;
        bool succeeds;
        const char* error;  // in the file's error, when it fails
        size_t requests;    // of the large file; 0: not checked
    } cases[] = {
        {"a server without ranges sends the whole file to the writer", {.wholeFiles = true}, 0, true, "", 1},
        {"pieces answered 500 are fetched again",
         {.failShare = 0.5, .faultLimit = 4, .faultPattern = ".bin", .seed = 3}, 5, true, "", 0},
        {"a wrong byte in one piece fails the whole file", {.corruptByte = true, .faultPattern = ".bin"}, 0, false,
         "SHA-256 mismatch", 0},
    };
    for (auto& c : cases) {
        fs::remove_all(dataFolder);
        Serve();
        Restart();
        Ready(c.faults);
        auto outcome = Download(4, c.retryCount);
        EXPECT_EQ(outcome.status == OperationStatus::Succeeded, c.succeeds) << c.label;
        if (c.succeeds) {
            EXPECT_TRUE(LoadsWhole()) << c.label;
        } else {
            ASSERT_EQ(outcome.fileErrors.size(), 1u) << c.label;
            EXPECT_THAT(outcome.fileErrors[0].error, HasSubstr(c.error)) << c.label;
            EXPECT_FALSE(fs::exists(CacheFiles() / Large().CacheKey())) << c.label << ": nothing unverified is committed";
        }
        if (c.requests) {
            EXPECT_EQ(Ranges().size(), c.requests) << c.label;
        }
        EXPECT_TRUE(PartIsAStart()) << c.label;
    }
}

TEST_F(PiecesTest, ACutPieceLeavesAStartThatTheNextRunResumes) {
    Ready({.cutAfterBytes = 500000, .faultLimit = 1, .faultPattern = Large().fileName});
    EXPECT_EQ(Download(4, 0).status, OperationStatus::Failed);
    ASSERT_TRUE(fs::exists(PartFile()));
    EXPECT_EQ(fs::file_size(PartFile()), 500000u) << "the writer's first piece, cut";
    EXPECT_TRUE(PartIsAStart());

    Restart();
    Ready({});
    ASSERT_EQ(Download(4, 0).status, OperationStatus::Succeeded);
    const auto ranges = Ranges();
    ASSERT_GE(ranges.size(), 2u);
    EXPECT_EQ(ranges[1], "bytes=500000-" + std::to_string(500000 + Piece - 1)) << "resumed where the cut left it";
    EXPECT_TRUE(LoadsWhole());
    EXPECT_FALSE(fs::exists(PartFile()));
}
