// A channel players can trust, from both ends: versions published with the tool, served on
// 127.0.0.1 and taken by a device's package manager. A CDN that announces an older version, an
// expired record, rotated and retired keys, and publishing mistakes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "apps/gameres/BuiltinInstaller.h"
#include "apps/gameres/CdnServer.h"
#include "apps/gameres/KeyFiles.h"
#include "apps/gameres/KeyRotation.h"
#include "apps/gameres/PackageVerifier.h"
#include "apps/gameres/RecordSigner.h"
#include "platform/assets/FreshnessState.h"
#include "platform/assets/ManifestSignature.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/TrustRoot.h"
#include "platform/assets/VersionRecord.h"
#include "tests/gameres/GameResFixture.h"

using namespace GameResTest;
using Assets::OperationStatus;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

const AssetsTest::Files V1 = {{"hotfix/hotfix_list.txt", "Game.Hotfix.dll\n"}, {"ui/logo.txt", "logo v1"}};
const AssetsTest::Files V2 = {{"hotfix/hotfix_list.txt", "Game.Hotfix.dll\n"}, {"ui/logo.txt", "logo v2"}};
const AssetsTest::Files V3 = {{"hotfix/hotfix_list.txt", "Game.Hotfix.dll\n"}, {"ui/logo.txt", "logo v3"}};

// What one app start got: the stage that failed (or "ready") and its error.
struct Boot {
    std::string stage;
    std::string error;
    std::string version;
    bool Ready() const { return stage == "ready"; }
};

class TrustTest : public GameResFixture {
protected:
    void SetUp() override {
        GameResFixture::SetUp();
        server = std::make_unique<GameRes::CdnServer>(cdn.string());
        server->Start(0);
    }
    void TearDown() override {
        server.reset();
        GameResFixture::TearDown();
    }

    // A new key pair in its own folder; returns the private key file.
    std::string NewKey(const std::string& name) {
        GameRes::KeyFiles::Generate((temp / ("keys-" + name)).string());
        return (temp / ("keys-" + name) / GameRes::KeyFiles::PrivateKeyName).string();
    }
    static std::string PublicOf(const std::string& privateKeyFile) {
        return fs::path(privateKeyFile).replace_filename(GameRes::KeyFiles::PublicKeyName).string();
    }
    static std::string IdOf(const std::string& privateKeyFile) {
        return Assets::ManifestSignature::KeyId(Assets::ManifestSignature::PublicKeyOfPrivate(AssetsTest::ReadText(privateKeyFile)));
    }

    GameRes::BuildResult BuildWith(const std::string& version, const AssetsTest::Files& files, const std::string& key) {
        const std::string saved = keyFile;
        keyFile = key;
        auto result = Build(version, files);
        keyFile = saved;
        return result;
    }

    // The app ships these keys as its trust root (and no built-in version).
    void ShipTrust(const std::vector<std::string>& privateKeyFiles) {
        std::vector<std::string> keys;
        for (const auto& file : privateKeyFiles)
            keys.push_back(Assets::ManifestSignature::PublicKeyOfPrivate(AssetsTest::ReadText(file)));
        fs::remove(streamingAssets / "GameRes/GameRes.pub");
        AssetsTest::WriteText(streamingAssets / "GameRes/GameRes.trust", Assets::TrustRoot(keys).ToJson());
    }

    // One app start against the server: initialise, request the version, load its manifest, download.
    Boot Start() {
        Restart();
        auto remote = std::make_shared<AssetsTest::PrefixRemote>(std::vector<std::string>{server->BaseUrl()});
        auto init = Await(package->InitializeAsync(HostParameters(remote)));
        if (init->Status() != OperationStatus::Succeeded) return {"initialise", init->Error(), ""};
        auto request = Await(package->RequestPackageVersionAsync(true, 30));
        if (request->Status() != OperationStatus::Succeeded) return {"version", request->Error(), ""};
        remote->SetVersion(request->PackageVersion());
        auto manifest = Await(package->LoadPackageManifestAsync(request->PackageVersion(), 30));
        if (manifest->Status() != OperationStatus::Succeeded) return {"manifest", manifest->Error(), ""};
        auto downloader = package->CreateResourceDownloader(4, 1);
        downloader->BeginDownload();
        Await(downloader, 60);
        if (downloader->Status() != OperationStatus::Succeeded) return {"download", downloader->Error(), ""};
        return {"ready", "", package->GetPackageVersion()};
    }
    std::string Logo() { return AssetsTest::LoadText(*package, "Assets/GameRes/ui/logo.txt"); }

    std::string FreshnessPath() const { return Assets::FreshnessState::PathIn(dataFolder.string(), "GameRes"); }
    uint64_t AcceptedSequence() const {
        auto state = Assets::FreshnessState::Read(FreshnessPath(), "GameRes");
        return state ? state->sequence : 0;
    }

    // The root files as they are now, to serve again later.
    std::map<std::string, std::string> RootFiles() const {
        std::map<std::string, std::string> files;
        for (const char* name : {"GameRes.record.json", "GameRes.version", "GameRes.rotation.json"})
            if (fs::exists(cdn / name)) files[name] = AssetsTest::ReadText(cdn / name);
        return files;
    }
    void ServeRootFiles(const std::map<std::string, std::string>& files) {
        fs::remove(cdn / "GameRes.rotation.json");
        for (const auto& [name, text] : files) AssetsTest::WriteText(cdn / name, text);
    }

    // Every file of the data folder with size and time: "untouched" means equal listings.
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> DataListing() const {
        std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> out;
        for (const auto& e : fs::recursive_directory_iterator(dataFolder))
            if (e.is_regular_file()) out[e.path().string()] = {e.file_size(), e.last_write_time()};
        return out;
    }

    // A record for `version` the tool would not sign (past expiry, old key, lower sequence...).
    void WriteRecord(const std::string& version, uint64_t sequence, const std::string& privateKeyFile,
                     std::optional<int64_t> expires = std::nullopt, int64_t issued = 0, uint64_t rotations = 0) {
        Assets::VersionRecord record;
        record.package = "GameRes";
        record.version = version;
        record.sequence = sequence;
        record.issued = issued ? issued : Assets::VersionRecord::UtcNow();
        record.expires = expires;
        record.manifestSha256 = Assets::Sha256::OfFile((cdn / version / "GameRes.manifest.json").string());
        record.rotations = rotations;
        record.Sign(AssetsTest::ReadText(privateKeyFile));
        AssetsTest::WriteText(cdn / "GameRes.record.json", record.ToJson());
    }

    GameRes::VerifyReport VerifyCurrent(const std::string& trust) {
        GameRes::VerifyOptions options;
        options.cdnDir = cdn.string();
        options.publicKeyPath = trust;
        return GameRes::PackageVerifier::Verify(options);
    }
    GameRes::RecordOptions RecordWith(const std::string& key, const std::string& expires = "", bool noExpiry = false) {
        GameRes::RecordOptions options;
        options.cdnDir = cdn.string();
        options.privateKeyPath = key;
        options.expires = expires;
        options.noExpiry = noExpiry;
        return options;
    }
    GameRes::RotateResult Rotate(const std::string& from, const std::string& to) {
        GameRes::RotateOptions options;
        options.cdnDir = cdn.string();
        options.fromKeyPath = from;
        options.toKeyPath = to;
        return GameRes::KeyRotation::Rotate(options);
    }

    std::unique_ptr<GameRes::CdnServer> server;
};

}  // namespace

TEST_F(TrustTest, AnOlderVersionIsRefusedOnEveryAttemptUntilTheCdnIsHonestOrRollsBack) {
    Build("v1", V1);
    const auto v1Root = RootFiles();
    const auto v2 = Build("v2", V2);
    const auto v2Root = RootFiles();
    ASSERT_EQ(Start().stage, "ready");
    EXPECT_EQ(Logo(), "logo v2");
    ASSERT_EQ(AcceptedSequence(), v2.sequence);

    // The CDN announces v1 again: validly signed, but sequence 1 after 2.
    ServeRootFiles(v1Root);
    const auto before = DataListing();
    const std::string state = AssetsTest::ReadText(FreshnessPath());
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto boot = Start();
        EXPECT_EQ(boot.stage, "version") << attempt;
        EXPECT_THAT(boot.error, HasSubstr("GameRes.record.json")) << attempt;
        EXPECT_THAT(boot.error, HasSubstr("version v1 has sequence 1, lower than the highest accepted sequence 2 (version v2)"))
            << attempt;
        EXPECT_EQ(package->GetPackageVersion(), "") << "nothing of v1 became active";
    }
    EXPECT_EQ(DataListing(), before) << "the cache and the accepted sequence are untouched";
    EXPECT_EQ(AssetsTest::ReadText(FreshnessPath()), state);

    // The same sequence for another version is refused too.
    WriteRecord("v1", v2.sequence, keyFile);
    EXPECT_THAT(Start().error, HasSubstr("sequence 2 names version v1, but the highest accepted sequence 2 is version v2"));

    // An honest CDN again: v2, nothing to download.
    ServeRootFiles(v2Root);
    EXPECT_EQ(Start().stage, "ready");
    EXPECT_EQ(Logo(), "logo v2");

    // The publisher really wants v1 back: its content, under a new, higher sequence.
    const auto rolledBack = GameRes::RecordSigner::Rollback(RecordWith(keyFile), "v1");
    EXPECT_EQ(rolledBack.sequence, 3u);
    const auto boot = Start();
    ASSERT_TRUE(boot.Ready()) << boot.stage << ": " << boot.error;
    EXPECT_EQ(boot.version, "v1");
    EXPECT_EQ(Logo(), "logo v1");
    EXPECT_EQ(AcceptedSequence(), 3u);
}

TEST_F(TrustTest, TheBuiltInPackagesSequenceIsTheFloor) {
    Build("v1", V1);
    const auto v1Root = RootFiles();
    Build("v2", V2);
    GameRes::BuiltinInstaller::Install({cdn.string(), streamingAssets.string(), publicKeyFile, "GameRes", "v2"});
    ServeRootFiles(v1Root);
    const auto boot = Start();
    EXPECT_EQ(boot.stage, "version");
    EXPECT_THAT(boot.error, HasSubstr("version v1 has sequence 1, lower than the built-in package's sequence 2 (version v2)"));
    EXPECT_FALSE(fs::exists(FreshnessPath()));
}

TEST_F(TrustTest, AnExpiredRecordIsRefusedUntilRefreshed) {
    Build("v1", V1);
    const int64_t now = Assets::VersionRecord::UtcNow();
    WriteRecord("v1", 2, keyFile, now - 60, now - 3600);
    const auto expired = Start();
    EXPECT_EQ(expired.stage, "version");
    EXPECT_THAT(expired.error, HasSubstr("the version record of v1 (sequence 2) expired at " +
                                         Assets::VersionRecord::FormatUtc(now - 60)));
    EXPECT_FALSE(fs::exists(FreshnessPath()));
    EXPECT_THAT(VerifyCurrent(publicKeyFile).problems, testing::Contains(HasSubstr("expired at")));

    // Refreshed without a rebuild: a new sequence and a new expiry, the same version.
    const auto refreshed = GameRes::RecordSigner::Refresh(RecordWith(keyFile, "14d"));
    EXPECT_EQ(refreshed.version, "v1");
    EXPECT_EQ(refreshed.sequence, 3u);
    EXPECT_EQ(*refreshed.expires - refreshed.issued, 14 * 86400);
    ASSERT_EQ(Start().stage, "ready");
    EXPECT_EQ(AcceptedSequence(), 3u);

    // The next refresh keeps the period without restating it; --no-expiry drops it.
    const auto kept = GameRes::RecordSigner::Refresh(RecordWith(keyFile));
    EXPECT_EQ(*kept.expires - kept.issued, 14 * 86400);
    EXPECT_FALSE(GameRes::RecordSigner::Refresh(RecordWith(keyFile, "", true)).expires);
    EXPECT_EQ(Start().stage, "ready");
    EXPECT_EQ(AcceptedSequence(), 5u);
}

TEST_F(TrustTest, AppsFollowRotationsAndRefuseTheRetiredKey) {
    const std::string keyA = keyFile, keyB = NewKey("b"), keyC = NewKey("c");
    ShipTrust({keyA});
    BuildWith("v1", V1, keyA);
    ASSERT_EQ(Start().stage, "ready");

    // A -> B: the current version is re-announced under B; the app follows.
    auto rotated = Rotate(keyA, keyB);
    EXPECT_EQ(rotated.rotations, 1u);
    EXPECT_EQ(rotated.record->signer, IdOf(keyB));
    ASSERT_EQ(Start().stage, "ready");
    EXPECT_THROW(BuildWith("v2", V2, keyA), std::runtime_error) << "the tool refuses the retired key";
    BuildWith("v2", V2, keyB);
    auto boot = Start();
    ASSERT_TRUE(boot.Ready()) << boot.error;
    EXPECT_EQ(Logo(), "logo v2");

    // B -> C, and a fresh device of the same app (only A in its root) follows the whole line.
    Rotate(keyB, keyC);
    BuildWith("v3", V3, keyC);
    ASSERT_EQ(Start().stage, "ready");
    EXPECT_EQ(Logo(), "logo v3");
    const auto stateAfterC = AssetsTest::ReadText(FreshnessPath());
    fs::remove_all(dataFolder);
    boot = Start();
    ASSERT_TRUE(boot.Ready()) << boot.error;
    EXPECT_EQ(Logo(), "logo v3");

    // A manifest and record signed by the retired A after the rotations: refused.
    const auto currentRoot = RootFiles();
    AssetsTest::WriteVersion(cdn, "v4", V1, AssetsTest::ReadText(keyA));  // also writes a record signed by A
    WriteRecord("v4", 99, keyA, std::nullopt, 0, 2);
    boot = Start();
    EXPECT_EQ(boot.stage, "version");
    EXPECT_THAT(boot.error, HasSubstr("signed by the retired key " + IdOf(keyA)));
    // ...even when the CDN also serves an older rotation file that stops at A -> B and a record of B.
    AssetsTest::WriteText(cdn / "GameRes.rotation.json",
                          Assets::RotationChain::Parse(currentRoot.at("GameRes.rotation.json"), "r").Prefix(1).ToJson());
    WriteRecord("v4", 100, keyB, std::nullopt, 0, 1);
    EXPECT_THAT(Start().error, HasSubstr("signed by the retired key " + IdOf(keyB))) << "the device keeps what it followed";
    // A manifest of the retired key loaded without a record is refused as well.
    Restart();
    auto remote = std::make_shared<AssetsTest::PrefixRemote>(std::vector<std::string>{server->BaseUrl()});
    Await(package->InitializeAsync(HostParameters(remote)));
    remote->SetVersion("v4");
    auto load = Await(package->LoadPackageManifestAsync("v4", 30));
    EXPECT_EQ(load->Status(), OperationStatus::Failed);
    EXPECT_THAT(load->Error(), HasSubstr("signature check failed"));

    // The honest CDN: still C's v3.
    fs::remove_all(cdn / "v4");
    ServeRootFiles(currentRoot);
    EXPECT_EQ(Start().stage, "ready");
    EXPECT_NE(AssetsTest::ReadText(FreshnessPath()), "");
    EXPECT_EQ(Assets::FreshnessState::Read(FreshnessPath(), "GameRes")->chain.Size(), 2u);
    EXPECT_EQ(Assets::FreshnessState::Read(FreshnessPath(), "GameRes")->sequence,
              Assets::FreshnessState::Parse(stateAfterC, "s").sequence);

    // The rotation file only grows: a build after it went missing is refused.
    const std::string chainText = AssetsTest::ReadText(cdn / "GameRes.rotation.json");
    fs::remove(cdn / "GameRes.rotation.json");
    try {
        BuildWith("v5", V1, keyC);
        ADD_FAILURE() << "built without the rotation file";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("the current record counts 2 key rotations"));
    }
    EXPECT_FALSE(fs::exists(cdn / "v5"));
    AssetsTest::WriteText(cdn / "GameRes.rotation.json", chainText);

    // The tool refuses to bring a retired key back.
    EXPECT_THROW(Rotate(keyC, keyA),
                 std::runtime_error);
    EXPECT_THROW(Rotate(keyB, NewKey("d")),
                 std::runtime_error)
        << "only the current key rotates";
}

TEST_F(TrustTest, AnAppWhoseRootListsTwoKeysAcceptsEither) {
    const std::string keyA = keyFile, keyB = NewKey("b");
    ShipTrust({keyA, keyB});
    BuildWith("v1", V1, keyA);
    ASSERT_EQ(Start().stage, "ready");
    EXPECT_EQ(Logo(), "logo v1");

    // Another CDN folder of the same package, signed by B from its first version, on another device.
    server.reset();
    fs::rename(cdn, temp / "cdn-a");
    fs::remove_all(dataFolder);
    BuildWith("v2", V2, keyB);
    server = std::make_unique<GameRes::CdnServer>(cdn.string());
    server->Start(0);
    const auto boot = Start();
    ASSERT_TRUE(boot.Ready()) << boot.error;
    EXPECT_EQ(Logo(), "logo v2");

    // An app that lists only A does not take B's folder.
    ShipTrust({keyA});
    EXPECT_THAT(Start().error, HasSubstr("signed by the key " + IdOf(keyB) + ", which this app does not trust"));
}

TEST_F(TrustTest, PublishingRefusesWhatWouldBreakPlayersAndTheCurrentVersionStillVerifies) {
    Build("v1", V1);
    const std::string otherKey = NewKey("other");
    fs::create_directories(temp / "empty-assets");
    struct Case {
        const char* label;
        std::function<void(GameRes::BuildOptions&)> options;
        const char* error;
    } cases[] = {
        {"empty assets folder", [&](GameRes::BuildOptions& o) { o.assetsDir = (temp / "empty-assets").string(); },
         "no asset files"},
        {"a key the folder is not signed by", [&](GameRes::BuildOptions& o) { o.privateKeyPath = otherKey; },
         "refusing to sign with the key"},
        {"output damaged before the check",
         [](GameRes::BuildOptions& o) {
             o.beforeCheck = [](const std::string& dir) {
                 for (const auto& e : fs::directory_iterator(dir))
                     if (e.path().extension() == ".txt") AssetsTest::WriteText(e.path(), "tampered");
             };
         },
         "refusing to publish version v2"},
        {"an app trust that lacks the key", [&](GameRes::BuildOptions& o) { o.trustPath = PublicOf(otherKey); },
         "which this app does not trust"},
        {"an expiry that is no duration", [](GameRes::BuildOptions& o) { o.expires = "two weeks"; }, "--expires"},
        // A version is a folder beside the root files, in the CDN folder and in the app's.
        {"the version file's name", [](GameRes::BuildOptions& o) { o.version = "GameRes.version"; },
         "the name of the root file GameRes.version"},
        {"the record's name", [](GameRes::BuildOptions& o) { o.version = "GameRes.record.json"; },
         "the name of the root file GameRes.record.json"},
        {"the trust root's name", [](GameRes::BuildOptions& o) { o.version = "GameRes.trust"; },
         "the name of the root file GameRes.trust"},
        {"a hidden name", [](GameRes::BuildOptions& o) { o.version = ".v2"; }, "a hidden name"},
    };
    for (const auto& c : cases) {
        GameRes::BuildOptions options;
        AssetsTest::WriteText(temp / "assets-v2/ui/logo.txt", "logo v2");
        options.assetsDir = (temp / "assets-v2").string();
        options.cdnDir = cdn.string();
        options.version = "v2";
        options.privateKeyPath = keyFile;
        c.options(options);
        try {
            GameRes::PackageBuilder::Build(options);
            ADD_FAILURE() << c.label << ": built";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.error)) << c.label;
        }
        EXPECT_FALSE(fs::is_directory(cdn / options.version)) << c.label << ": nothing of the refused version stays";
        const auto report = VerifyCurrent(publicKeyFile);
        EXPECT_TRUE(report.Ok()) << c.label << ": " << testing::PrintToString(report.problems);
        EXPECT_EQ(report.version, "v1") << c.label;
        EXPECT_EQ(Start().version, "v1") << c.label;
    }

    // An empty version when asked for, and a build checked against the app's trust root.
    GameRes::BuildOptions empty;
    empty.assetsDir = (temp / "empty-assets").string();
    empty.cdnDir = cdn.string();
    empty.version = "v2";
    empty.privateKeyPath = keyFile;
    empty.allowEmpty = true;
    empty.trustPath = publicKeyFile;
    EXPECT_EQ(GameRes::PackageBuilder::Build(empty).manifest.Entries().size(), 0u);
    EXPECT_EQ(VerifyCurrent(publicKeyFile).version, "v2");
}

// Once the record names the new version, a failure writing the plain version file after it
// must not take the version's folder away from under the record.
TEST_F(TrustTest, ABuildThatFailsAfterItsRecordKeepsTheVersionTheRecordNames) {
    Build("v1", V1);
    fs::remove(cdn / "GameRes.version");
    fs::create_directories(cdn / "GameRes.version");  // cannot be replaced by a file
    AssetsTest::WriteText(temp / "assets-v2/ui/logo.txt", "logo v2");
    GameRes::BuildOptions options;
    options.assetsDir = (temp / "assets-v2").string();
    options.cdnDir = cdn.string();
    options.version = "v2";
    options.privateKeyPath = keyFile;
    EXPECT_THROW(GameRes::PackageBuilder::Build(options), std::runtime_error);
    EXPECT_TRUE(fs::exists(cdn / "v2/GameRes.manifest.json"));
    const auto boot = Start();
    EXPECT_TRUE(boot.Ready()) << boot.error;
    EXPECT_EQ(boot.version, "v2");
}

TEST_F(TrustTest, AFolderFromBeforeRecordsIsSignedByOneRefresh) {
    Build("v1", V1);
    fs::remove(cdn / "GameRes.record.json");  // as the tool left folders before version records
    const auto before = Start();
    EXPECT_EQ(before.stage, "version");
    EXPECT_THAT(before.error, HasSubstr("cannot download GameRes.record.json")) << "the plain version file is not acted on";

    EXPECT_THROW(GameRes::RecordSigner::Refresh(RecordWith(NewKey("other"))), std::runtime_error)
        << "only the key the current manifest is signed by";
    const auto record = GameRes::RecordSigner::Refresh(RecordWith(keyFile));
    EXPECT_EQ(record.version, "v1");
    EXPECT_EQ(record.sequence, 2u) << "above the manifest's build sequence";
    const auto boot = Start();
    ASSERT_TRUE(boot.Ready()) << boot.error;
    EXPECT_EQ(Logo(), "logo v1");
}
