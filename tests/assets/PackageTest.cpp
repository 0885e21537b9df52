// The package lifecycle without a server: offline mode, host mode over file:// roots, cache
// verification, manifests from the cache, misuse, and destroying the manager.

#include <gmock/gmock.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/assets/RawBytesAsset.h"
#include "platform/assets/TrustRoot.h"
#include "platform/engine/Errors.h"
#include "platform/engine/FileDescriptor.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/MainThread.h"
#include "tests/assets/PackageFixture.h"

using namespace AssetsTest;
using Assets::OperationStatus;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// The size of big.bin matters beyond its length: tests that tamper with a manifest look for the
// digits 200000 in its text, so changing the size means changing them too.
const Files V1 = {{"Assets/GameRes/hotfix/hotfix_list.txt", "Game.Hotfix.dll\n"},
                  {"Assets/GameRes/config/a.json", "{\"a\": 1}"},
                  {"Assets/GameRes/big.bin", std::string(200000, 'x')}};
// Against V1, a host package has to fetch config/a.json (8 bytes) and new.txt (9 bytes), 2 files
// and 17 bytes in total. The download test relies on these sums.
const Files V2 = {{"Assets/GameRes/hotfix/hotfix_list.txt", "Game.Hotfix.dll\n"},  // unchanged
                  {"Assets/GameRes/config/a.json", "{\"a\": 2}"},                  // changed
                  {"Assets/GameRes/big.bin", std::string(200000, 'x')},           // unchanged
                  {"Assets/GameRes/new.txt", "new in v2"}};                       // added

// The empty subclasses add no behaviour; they give the offline and the host tests separate suite
// names, which also lets a test filter pick one group.
class OfflinePackageTest : public PackageFixture {};
class HostPackageTest : public PackageFixture {};

}  // namespace

// Follows the order a caller has to keep: initialise, ask for the version, load that version's
// manifest, then load assets. Asking for the version only reports it; the manifest load is what
// makes it the active one.
TEST_F(OfflinePackageTest, ServesTheBuiltinVersion) {
    WriteBuiltin(streamingAssets, "v1", V1);
    auto init = Await(package->InitializeAsync(Assets::InitializeParameters::Offline()));
    ASSERT_EQ(init->Status(), OperationStatus::Succeeded) << init->Error();
    EXPECT_EQ(package->GetPlayMode(), Assets::PlayMode::Offline);

    auto version = Await(package->RequestPackageVersionAsync(false, 60));
    ASSERT_EQ(version->Status(), OperationStatus::Succeeded) << version->Error();
    EXPECT_EQ(version->PackageVersion(), "v1");
    EXPECT_EQ(package->GetPackageVersion(), "") << "no manifest is active before the load";

    auto manifest = Await(package->LoadPackageManifestAsync("v1", 60));
    ASSERT_EQ(manifest->Status(), OperationStatus::Succeeded) << manifest->Error();
    EXPECT_EQ(package->GetPackageVersion(), "v1");
    EXPECT_EQ(LoadText(*package, "Assets/GameRes/hotfix/hotfix_list.txt"), "Game.Hotfix.dll\n");
    EXPECT_TRUE(package->IsAssetAvailable("Assets/GameRes/config/a.json"));

    // An unknown address does not throw and does not give a null handle. The caller gets a handle
    // that is not valid and carries the failed status and an error naming the address.
    auto missing = package->LoadAssetSync<Assets::RawBytesAsset>("Assets/GameRes/hotfix/nope.txt");
    EXPECT_FALSE(missing->IsValid());
    EXPECT_EQ(missing->Status(), OperationStatus::Failed);
    EXPECT_THAT(missing->Error(), HasSubstr("Assets/GameRes/hotfix/nope.txt"));

    auto other = Await(package->LoadPackageManifestAsync("v2", 60));
    EXPECT_EQ(other->Status(), OperationStatus::Failed);
    EXPECT_THAT(other->Error(), HasSubstr("not in the built-in package"));
    EXPECT_EQ(package->GetPackageVersion(), "v1") << "a failed load keeps the active manifest";
    // A manifest is active at this point, so the exception comes from the offline mode itself and
    // not from a missing manifest, which CallsOutOfOrderThrow covers.
    EXPECT_THROW(package->CreateResourceDownloader(8, 3), Engine::InvalidOperationError);
}

TEST_F(OfflinePackageTest, HandleReleaseDropsTheAsset) {
    WriteBuiltin(streamingAssets, "v1", V1);
    Await(package->InitializeAsync(Assets::InitializeParameters::Offline()));
    Await(package->LoadPackageManifestAsync("v1", 60));
    auto handle = package->LoadAssetSync<Assets::RawBytesAsset>("Assets/GameRes/config/a.json");
    ASSERT_TRUE(handle->IsValid());
    // A weak pointer watches the asset without keeping it alive. If it has expired after the
    // release, the handle held the last strong reference and the package kept none of its own.
    std::weak_ptr<const Assets::Asset> asset = handle->AssetObject();
    handle->Release();
    EXPECT_FALSE(handle->IsValid());
    // The status records how the load ended and survives the release, so it cannot tell whether
    // the asset is still there; IsValid does that.
    EXPECT_EQ(handle->Status(), OperationStatus::Succeeded);
    EXPECT_EQ(handle->AssetObject(), nullptr);
    EXPECT_TRUE(asset.expired());
}

// Each case damages one thing in an otherwise intact built-in folder, so the expected message can
// be traced to that damage. The messages are matched as substrings, which leaves room for a prefix
// in front of them.
TEST_F(OfflinePackageTest, InitialisationFailsWithAClearError) {
    struct Case {
        const char* label;
        std::function<void(const fs::path& builtin)> damage;
        const char* message;
    } cases[] = {
        {"neither trust root nor public key", [](const fs::path& b) { fs::remove(b / "GameRes.pub"); },
         "GameRes.trust: the package's trust root is missing (and so is its public key GameRes.pub)"},
        {"public key that is no key", [](const fs::path& b) { WriteText(b / "GameRes.pub", "junk\n"); },
         "GameRes.pub: not an Ed25519 public key"},
        {"trust root with a bad key", [](const fs::path& b) { WriteText(b / "GameRes.trust", R"({"format": 1, "keys": ["zz"]})"); },
         "GameRes.trust: key 0 must be 64 lower-case hex digits"},
        {"trust root without the signing key (it wins over the public key)",
         [](const fs::path& b) {
             // A well-formed trust root that lists a foreign key. The matching GameRes.pub is
             // still in the folder, so if initialisation fell back to it the signature would pass;
             // the failure shows that the trust root takes precedence.
             const auto other = Assets::ManifestSignature::GenerateKeyPair();
             WriteText(b / "GameRes.trust", Assets::TrustRoot({Assets::ManifestSignature::PublicKeyFromPem(other.publicPem)}).ToJson());
         },
         "v1/GameRes.manifest.json: signature check failed"},
        {"tampered built-in manifest",
         [](const fs::path& b) {
             // One character is overwritten in place, so the manifest keeps its length. The
             // expected error is the signature check, not a complaint about the contents.
             auto text = ReadText(b / "v1/GameRes.manifest.json");
             text[text.find("\"a\": 1") == std::string::npos ? 20 : text.find("200000")] = '3';
             WriteText(b / "v1/GameRes.manifest.json", text);
         },
         "signature check failed"},
        {"missing signature", [](const fs::path& b) { fs::remove(b / "v1/GameRes.manifest.json.sig"); }, "signature is missing"},
        {"invalid built-in version", [](const fs::path& b) { WriteText(b / "GameRes.version", "../v1\n"); }, "invalid version"},
        {"built-in version without folder", [](const fs::path& b) { WriteText(b / "GameRes.version", "v9\n"); },
         "v9/GameRes.manifest.json: the built-in manifest is missing"},
    };
    for (const auto& c : cases) {
        // The folder is deleted before it is written again because a GameRes.trust left by one
        // case would take precedence over the public key in the next and hide its error.
        fs::remove_all(streamingAssets);
        WriteBuiltin(streamingAssets, "v1", V1);
        c.damage(streamingAssets / "GameRes");
        Restart();
        auto init = Await(package->InitializeAsync(Assets::InitializeParameters::Offline()));
        // These checks are non-fatal and carry the label, so one failing case is named and the
        // remaining ones still run.
        EXPECT_EQ(init->Status(), OperationStatus::Failed) << c.label;
        EXPECT_THAT(init->Error(), HasSubstr(c.message)) << c.label;
        EXPECT_FALSE(package->IsInitialized()) << c.label;
    }
}

TEST_F(OfflinePackageTest, AFailedInitialisationCanBeTriedAgainOnTheSamePackage) {
    WriteBuiltin(streamingAssets, "v1", V1);
    // The manifest is already signed, so only the matching key can make the second attempt pass.
    // Its text is therefore kept before the file is removed and written back unchanged.
    const std::string key = ReadText(streamingAssets / "GameRes/GameRes.pub");
    fs::remove(streamingAssets / "GameRes/GameRes.pub");
    auto failed = Await(package->InitializeAsync(Assets::InitializeParameters::Offline()));
    ASSERT_EQ(failed->Status(), OperationStatus::Failed);
    EXPECT_THAT(failed->Error(), HasSubstr("Cannot initialise the package GameRes: "));

    WriteText(streamingAssets / "GameRes/GameRes.pub", key);
    // There is no Restart in between: the same package object has to accept a second
    // initialisation after a failed one, whereas CallsOutOfOrderThrow shows it refusing one while
    // the first is still running.
    auto again = Await(package->InitializeAsync(Assets::InitializeParameters::Offline()));
    EXPECT_EQ(again->Status(), OperationStatus::Succeeded) << again->Error();
    EXPECT_TRUE(package->IsInitialized());
}

// Covers two ways of refusing. Misuse of the call order and bad arguments throw at the call
// itself, while a malformed version string, which is data rather than misuse, comes back as a
// failed operation.
TEST_F(OfflinePackageTest, CallsOutOfOrderThrow) {
    WriteBuiltin(streamingAssets, "v1", V1);
    EXPECT_THROW(package->RequestPackageVersionAsync(), Engine::InvalidOperationError);
    EXPECT_THROW(package->LoadPackageManifestAsync("v1"), Engine::InvalidOperationError);
    // A refused argument must not count as a started initialisation; the offline call further down
    // still has to be accepted on this package.
    EXPECT_THROW(package->InitializeAsync(Assets::InitializeParameters::Host({}, {})), Engine::ArgumentError);
    EXPECT_THROW(Assets::AssetPackageManager::CreatePackage("GameRes"), Engine::InvalidOperationError);
    // The package name becomes a folder name in the cache path, as in Packages/GameRes/files, so a
    // name with path parts in it is refused.
    EXPECT_THROW(Assets::AssetPackageManager::CreatePackage("../x"), Engine::ArgumentError);
    // Deliberately not awaited yet, so that the next call meets an initialisation that is still
    // under way.
    auto init = package->InitializeAsync(Assets::InitializeParameters::Offline());
    EXPECT_THROW(package->InitializeAsync(Assets::InitializeParameters::Offline()), Engine::InvalidOperationError);
    Await(init);
    // The package is initialised now but has no manifest, and both loading an asset and creating a
    // downloader need one.
    EXPECT_THROW(package->LoadAssetSync<Assets::RawBytesAsset>("Assets/GameRes/config/a.json"),
                 Engine::InvalidOperationError);
    EXPECT_THROW(package->CreateResourceDownloader(8, 3), Engine::InvalidOperationError);
    // The string starts like a real version but contains path separators and parent steps. It is
    // rejected as a version before the question arises whether such a version exists.
    auto invalid = Await(package->LoadPackageManifestAsync("v1/../../x", 60));
    EXPECT_EQ(invalid->Status(), OperationStatus::Failed);
    EXPECT_THAT(invalid->Error(), HasSubstr("invalid package version"));
}

TEST_F(OfflinePackageTest, DestroyFailsWaitingOperationsAndInvalidatesThePackage) {
    WriteBuiltin(streamingAssets, "v1", V1);
    // Not awaited, so the operation is still pending when the manager is destroyed. Destroy has to
    // finish it itself, which is why IsDone is checked without another frame.
    auto init = package->InitializeAsync(Assets::InitializeParameters::Offline());
    auto kept = package;
    Assets::AssetPackageManager::Destroy();
    EXPECT_TRUE(init->IsDone());
    EXPECT_EQ(init->Status(), OperationStatus::Failed);
    EXPECT_EQ(init->Error(), "The package manager was destroyed.");
    // The shared pointer keeps the object alive but not usable: IsValid turns false and further
    // requests throw.
    EXPECT_FALSE(kept->IsValid());
    EXPECT_FALSE(Assets::AssetPackageManager::IsInitialized());
    EXPECT_THROW(kept->RequestPackageVersionAsync(), Engine::InvalidOperationError);
    Engine::FrameLoop::Step(3);  // the late worker result must not revive anything
    EXPECT_EQ(init->Status(), OperationStatus::Failed);
    EXPECT_FALSE(kept->IsInitialized());
    // TearDown calls Destroy once more, so a manager is started again for it.
    Assets::AssetPackageManager::Initialize();
}

// The assets of v2 come from two places: unchanged files from the built-in v1 package and the
// others from the CDN, by way of the cache. The second half shows that the built-in package and
// the cache are enough once the CDN is gone.
TEST_F(HostPackageTest, DownloadsExactlyWhatIsMissingAndLoadsIt) {
    WriteBuiltin(streamingAssets, "v1", V1);
    WriteVersion(cdn, "v2", V2, TestKeys().privatePem);
    auto remote = std::make_shared<PrefixRemote>(std::vector<std::string>{FileUrl(cdn)});
    auto init = Await(package->InitializeAsync(HostParameters(remote)));
    ASSERT_EQ(init->Status(), OperationStatus::Succeeded) << init->Error();

    auto version = Await(package->RequestPackageVersionAsync(false, 60));
    ASSERT_EQ(version->Status(), OperationStatus::Succeeded) << version->Error();
    ASSERT_EQ(version->PackageVersion(), "v2");
    // The version is only known after the request above. It has to reach the remote before the
    // manifest and files are fetched, since the CDN keeps them in a folder per version.
    remote->SetVersion("v2");
    auto manifest = Await(package->LoadPackageManifestAsync("v2", 60));
    ASSERT_EQ(manifest->Status(), OperationStatus::Succeeded) << manifest->Error();

    auto downloader = package->CreateResourceDownloader(4, 1);
    std::set<std::string> addresses;
    for (const auto& f : downloader->Files()) addresses.insert(f.address);
    // hotfix_list.txt and big.bin are absent although the built-in package is v1 and the active
    // manifest is v2: a built-in file serves a newer version as long as its content is the same.
    EXPECT_EQ(addresses, (std::set<std::string>{"Assets/GameRes/config/a.json", "Assets/GameRes/new.txt"}));
    EXPECT_EQ(downloader->TotalDownloadCount(), 2);
    // {"a": 2} has 8 bytes and "new in v2" has 9.
    EXPECT_EQ(downloader->TotalDownloadBytes(), 8 + 9);
    // Creating a downloader only works out the list; nothing is fetched until BeginDownload, so
    // the new file is not available yet either.
    EXPECT_EQ(downloader->Status(), OperationStatus::None);
    EXPECT_FALSE(package->IsAssetAvailable("Assets/GameRes/new.txt"));

    std::vector<Assets::DownloadProgress> progress;
    bool offMainThread = false;
    // Added before the download begins so that no report is missed. The handler writes to local
    // variables without a lock, which relies on reports arriving on the main thread; offMainThread
    // remembers a single breach.
    downloader->AddProgressHandler([&](const Assets::DownloadProgress& p) {
        offMainThread |= !Engine::MainThread::IsCurrent();
        progress.push_back(p);
    });
    downloader->BeginDownload();
    Await(downloader);
    ASSERT_EQ(downloader->Status(), OperationStatus::Succeeded) << downloader->Error();
    EXPECT_FALSE(offMainThread);
    ASSERT_FALSE(progress.empty());
    // The last report has to show the finished state, 2 files and 17 bytes, and not stop one step
    // short of it.
    EXPECT_EQ(progress.back().currentCount, 2);
    EXPECT_EQ(progress.back().currentBytes, 17);
    EXPECT_FLOAT_EQ(progress.back().progress, 1.0f);

    EXPECT_EQ(LoadText(*package, "Assets/GameRes/config/a.json"), "{\"a\": 2}");
    EXPECT_EQ(LoadText(*package, "Assets/GameRes/new.txt"), "new in v2");
    EXPECT_EQ(LoadText(*package, "Assets/GameRes/big.bin"), std::string(200000, 'x')) << "from the built-in package";
    EXPECT_EQ(package->CreateResourceDownloader(4, 1)->TotalDownloadCount(), 0);

    // After a restart the cache and the cached manifest serve v2 with the CDN gone.
    fs::remove_all(cdn);
    Restart();
    Await(package->InitializeAsync(HostParameters(remote)));
    // No version request is made here, as the CDN could not answer it. The caller names v2 itself,
    // and the manifest stored by the first run is used.
    auto again = Await(package->LoadPackageManifestAsync("v2", 60));
    ASSERT_EQ(again->Status(), OperationStatus::Succeeded) << again->Error();
    EXPECT_EQ(package->CreateResourceDownloader(4, 1)->TotalDownloadCount(), 0);
    EXPECT_EQ(LoadText(*package, "Assets/GameRes/new.txt"), "new in v2");
}

TEST_F(HostPackageTest, FilesFlushedInBatchesAreCommittedLikeOthers) {
    // There is no built-in version, so the downloader has to fetch each of the 150 files.
    WriteBuiltin(streamingAssets, "", {});
    Files files;
    // Length and letter both depend on i, so no two files have the same content: f0 is 1000 times
    // 'a' and f26 is 1026 times 'a'. Cache names derive from content, so equal files would share
    // one entry and blur the counts.
    for (int i = 0; i < 150; ++i) files["Assets/GameRes/f" + std::to_string(i)] = std::string(1000 + i, 'a' + i % 26);
    WriteVersion(cdn, "v1", files, TestKeys().privatePem);
    auto remote = std::make_shared<PrefixRemote>(std::vector<std::string>{FileUrl(cdn)});
    remote->SetVersion("v1");
    auto params = HostParameters(remote);
    params.cacheFileSystem.syncWrites = true;
    Await(package->InitializeAsync(params));
    Await(package->LoadPackageManifestAsync("v1", 60));
    auto downloader = package->CreateResourceDownloader(2, 0);
    int32_t lastCount = 0;
    downloader->AddProgressHandler([&](const Assets::DownloadProgress& p) {
        // Even when files are flushed in groups, the reported count may stand still or jump but
        // must not fall back.
        EXPECT_GE(p.currentCount, lastCount) << "counts only grow";
        lastCount = p.currentCount;
    });
    downloader->BeginDownload();
    Await(downloader);
    ASSERT_EQ(downloader->Status(), OperationStatus::Succeeded) << downloader->Error();
    EXPECT_EQ(lastCount, 150);
    // Without this check the loop over the folder below would also pass on an empty cache and
    // prove nothing about partial files.
    EXPECT_FALSE(fs::is_empty(CacheFiles()));
    for (const auto& [address, content] : files) EXPECT_EQ(LoadText(*package, address), content) << address;
    for (const auto& entry : fs::directory_iterator(CacheFiles()))
        EXPECT_NE(entry.path().extension(), ".part") << "a partial file is left: " << entry.path();
}

// Both downloaders are created before either starts, so each lists all 40 files, and they then
// compete for the same cache names. A file that the other one committed first must count as done
// rather than as an error.
TEST_F(HostPackageTest, TwoDownloadersOfTheSameFilesBothSucceed) {
    WriteBuiltin(streamingAssets, "", {});
    Files files;
    for (int i = 0; i < 40; ++i) files["Assets/GameRes/f" + std::to_string(i)] = std::string(200000 + i, 'a' + i % 26);
    WriteVersion(cdn, "v1", files, TestKeys().privatePem);
    auto remote = std::make_shared<PrefixRemote>(std::vector<std::string>{FileUrl(cdn)});
    remote->SetVersion("v1");
    for (bool sync : {false, true}) {
        // The second round needs an empty cache; otherwise the files of the first would still be
        // there and both downloaders would have nothing to do.
        fs::remove_all(dataFolder);
        Restart();
        auto params = HostParameters(remote);
        params.cacheFileSystem.syncWrites = sync;
        Await(package->InitializeAsync(params));
        Await(package->LoadPackageManifestAsync("v1", 60));
        auto first = package->CreateResourceDownloader(4, 0);
        auto second = package->CreateResourceDownloader(4, 0);
        int32_t firstCount = 0, secondCount = 0;
        first->AddProgressHandler([&](const Assets::DownloadProgress& p) { firstCount = p.currentCount; });
        second->AddProgressHandler([&](const Assets::DownloadProgress& p) { secondCount = p.currentCount; });
        first->BeginDownload();
        second->BeginDownload();
        Await(first);
        Await(second);
        // Each counter must reach 40 on its own, not 40 between them.
        EXPECT_EQ(firstCount, 40) << sync << ": files the other one fetched count as done";
        EXPECT_EQ(secondCount, 40) << sync;
        EXPECT_EQ(first->Status(), OperationStatus::Succeeded) << sync << first->Error();
        EXPECT_EQ(second->Status(), OperationStatus::Succeeded) << sync << second->Error();
        for (const auto& [address, content] : files) EXPECT_EQ(LoadText(*package, address), content) << address;
    }
}

// Another writer (another process) holds a file's partial file locked and then commits it by
// renaming it to the cache name. The worker that waited for the lock must not take the committed
// file for its partial file: here a file:// root, which is fetched from nothing, would have
// emptied the committed file in place before its transfer failed.
TEST_F(HostPackageTest, AWriterThatWaitedForThePartialFileLeavesTheOtherWritersCommitAlone) {
    WriteBuiltin(streamingAssets, "", {});
    // 8 MiB, large enough to be written through a named partial file. The pattern repeats every 23
    // bytes, which does not divide a power-of-two block size, so a block written at the wrong
    // place would show in the final comparison.
    std::string content(8u << 20, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 23);
    const std::string address = "Assets/GameRes/large.bin";
    const auto manifest = WriteVersion(cdn, "v1", {{address, content}}, TestKeys().privatePem);
    const auto entry = manifest.Find(address);
    ASSERT_TRUE(entry);
    auto remote = std::make_shared<PrefixRemote>(std::vector<std::string>{FileUrl(cdn)});
    remote->SetVersion("v1");
    Await(package->InitializeAsync(HostParameters(remote)));
    ASSERT_EQ(Await(package->LoadPackageManifestAsync("v1", 60))->Status(), OperationStatus::Succeeded);
    fs::remove(cdn / "v1" / entry->fileName);  // every try of this download fails

    // The worker uses this same name for its partial file, built from the cache key, so the test
    // and the worker meet on one file.
    const fs::path part = CacheFiles() / (entry->CacheKey() + ".part");
    const fs::path committed = CacheFiles() / entry->CacheKey();
    // The partial file already holds the complete content, so the rename below commits a correct
    // file and a later change to it can be detected.
    WriteText(part, content);
    Engine::FileDescriptor other(::open(part.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(other);
    // An flock lock belongs to the open file description, not to the process. The worker's own
    // open of the same path therefore has to wait for this one, which lets the test play another
    // process from within its own.
    ASSERT_EQ(::flock(other.get(), LOCK_EX), 0);

    auto downloader = package->CreateResourceDownloader(2, 0);
    // A complete partial file still does not count as cached; only a file under its final name
    // that the index holds does.
    ASSERT_EQ(downloader->TotalDownloadCount(), 1);
    downloader->BeginDownload();
    // The worker has the partial file open and waits for its lock.
    const auto workerHasItOpen = [&] {
        // Each entry in /proc/self/fd is a link to what that descriptor has open. Descriptors may
        // close while the folder is being read, so errors are collected instead of thrown; one
        // ends this pass with false and the caller polls again.
        std::error_code error;
        for (fs::directory_iterator fd("/proc/self/fd", error), end; !error && fd != end; fd.increment(error))
            if (fd->path().filename() != std::to_string(other.get()) && fs::read_symlink(fd->path(), error) == part)
                return true;
        return false;
    };
    // Polls for up to 2000 times 5 ms, about 10 seconds. Renaming before the worker has opened the
    // partial file would miss the case under test, as it would then create a new one.
    for (int i = 0; i < 2000 && !workerHasItOpen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(workerHasItOpen());

    // A rename keeps the inode, so the descriptor the worker already has now refers to the
    // committed file. The lock must go only afterwards: released earlier, the worker could get it
    // while the path still named the partial file.
    fs::rename(part, committed);  // the other writer's commit, then its lock goes
    other = Engine::FileDescriptor();
    Await(downloader);
    // The failure itself is expected, because the source file was removed from the CDN. What
    // matters is that the failed attempt left the committed file as it was.
    EXPECT_EQ(downloader->Status(), OperationStatus::Failed);
    ASSERT_TRUE(fs::exists(committed));
    EXPECT_EQ(fs::file_size(committed), content.size()) << "the other writer's committed file was changed";
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 8 MiB.
    EXPECT_TRUE(ReadText(committed) == content) << "the other writer's committed file was changed";
}

// Nothing is written to the CDN folder: manifest and files of v1 come from the built-in package. A
// downloader with no files is still started and awaited like another one, so callers need no
// special case.
TEST_F(HostPackageTest, EmptyDownloaderSucceedsOnTheNextFrame) {
    WriteBuiltin(streamingAssets, "v1", V1);
    auto remote = std::make_shared<PrefixRemote>(std::vector<std::string>{FileUrl(cdn)});
    Await(package->InitializeAsync(HostParameters(remote)));
    Await(package->LoadPackageManifestAsync("v1", 60));
    auto downloader = package->CreateResourceDownloader(8, 3);
    EXPECT_EQ(downloader->TotalDownloadCount(), 0);
    downloader->BeginDownload();
    Await(downloader);
    EXPECT_EQ(downloader->Status(), OperationStatus::Succeeded);
}

// Fills the cache, damages it on disk, restarts and lets initialisation scan it, once for each
// level. Damage that a level's scan does not see must still be caught when the asset is loaded.
TEST_F(HostPackageTest, CacheVerificationRemovesDamagedEntriesAtEachLevel) {
    WriteBuiltin(streamingAssets, "", {});
    const Files files = {{"Assets/GameRes/a.bin", std::string(5000, 'a')},
                         {"Assets/GameRes/b.bin", std::string(5000, 'b')},
                         {"Assets/GameRes/c.bin", std::string(5000, 'c')}};
    auto manifest = WriteVersion(cdn, "v1", files, TestKeys().privatePem);
    auto remote = std::make_shared<PrefixRemote>(std::vector<std::string>{FileUrl(cdn)});
    remote->SetVersion("v1");
    auto key = [&](const std::string& address) { return manifest.Find(address)->CacheKey(); };

    // The cache then holds four candidates: a.bin cut short, b.bin with one byte changed, c.bin
    // intact and stray.tmp. By size alone, b and c pass and 2 are removed; by full hash only c
    // passes and 3 are removed. Partial files are in neither count.
    struct Case {
        const char* label;
        Assets::FileVerifyLevel level;
        int64_t verified, removed;
        bool flippedStillLoads;
    } cases[] = {
        {"lowest level: size only", Assets::FileVerifyLevel::Low, 2, 2, false},
        {"highest level: full hash", Assets::FileVerifyLevel::High, 1, 3, false},
    };
    for (const auto& c : cases) {
        // Each level starts from an empty cache, so the damage done for the first does not reach
        // the second.
        fs::remove_all(dataFolder);
        Restart();
        Await(package->InitializeAsync(HostParameters(remote, c.level)));
        Await(package->LoadPackageManifestAsync("v1", 60));
        auto downloader = package->CreateResourceDownloader(2, 0);
        downloader->BeginDownload();
        Await(downloader);
        ASSERT_EQ(downloader->Status(), OperationStatus::Succeeded) << downloader->Error();

        // a: truncated; b: same size, one byte changed; c: intact; plus a stray file.
        fs::resize_file(CacheFiles() / key("Assets/GameRes/a.bin"), 100);
        // 4999 plus 1 bytes keeps the size at 5000, so only reading the content reveals the
        // change.
        WriteText(CacheFiles() / key("Assets/GameRes/b.bin"), std::string(4999, 'b') + "X");
        WriteText(CacheFiles() / "stray.tmp", "junk");
        // Partial files beside the committed ones: one to resume, one untouched for weeks, one
        // larger than its content, one not named after a cache key.
        const fs::path partial = CacheFiles() / (key("Assets/GameRes/a.bin") + ".part");
        // Names consist of 64 hex digits, an underscore and the content size. This one holds 4 of
        // 10 bytes, so its size is acceptable and only its age can be the reason for removal.
        const fs::path stale = CacheFiles() / (std::string(64, 'e') + "_10.part");
        // The name promises 2 bytes but 3 are written, so it cannot be the beginning of that
        // content.
        const fs::path oversized = CacheFiles() / (std::string(64, 'f') + "_2.part");
        const fs::path strayPart = CacheFiles() / "x.part";
        WriteText(partial, "aaaa");
        WriteText(stale, "eeee");
        WriteText(oversized, "fff");
        WriteText(strayPart, "junk");
        // Sets the modification time back 15 days, since the scan judges the age by it.
        fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(24 * 15));

        // The scan runs during initialisation, so the damage is only looked at by a new package.
        Restart();
        auto init = Await(package->InitializeAsync(HostParameters(remote, c.level)));
        ASSERT_EQ(init->Status(), OperationStatus::Succeeded) << c.label << init->Error();
        EXPECT_EQ(init->VerifiedFileCount(), c.verified) << c.label;
        EXPECT_EQ(init->RemovedFileCount(), c.removed) << c.label;
        EXPECT_FALSE(fs::exists(CacheFiles() / "stray.tmp")) << c.label;
        EXPECT_TRUE(fs::exists(partial)) << c.label << ": kept for resuming";
        EXPECT_FALSE(fs::exists(stale)) << c.label << ": untouched for weeks";
        EXPECT_FALSE(fs::exists(oversized)) << c.label << ": larger than its content";
        EXPECT_FALSE(fs::exists(strayPart)) << c.label << ": no cache key";
        Await(package->LoadPackageManifestAsync("v1", 60));
        EXPECT_EQ(LoadText(*package, "Assets/GameRes/c.bin"), std::string(5000, 'c')) << c.label;
        // The lowest level lets the flipped byte through the scan; the load still refuses it and
        // drops the entry so the next downloader fetches it again.
        auto flipped = package->LoadAssetSync<Assets::RawBytesAsset>("Assets/GameRes/b.bin");
        EXPECT_FALSE(flipped->IsValid()) << c.label;
        EXPECT_FALSE(fs::exists(CacheFiles() / key("Assets/GameRes/b.bin"))) << c.label;
        // Both a.bin and b.bin have to be fetched again at either level. With the size check the
        // scan dropped a and the load dropped b; with the hash check the scan had dropped both.
        EXPECT_EQ(package->CreateResourceDownloader(2, 0)->TotalDownloadCount(), 2) << c.label;
    }
}

// The checked file of an asset is the very file the check read: a file put in its place after the
// check does not change what the descriptor reads, and copies that fail are never handed out.
TEST_F(HostPackageTest, CheckedFilesAreTheFilesTheCheckRead) {
    // builtin.txt has the same content in the built-in v1 and in v2, so it is served from the
    // built-in package and is not downloaded. That gives one checked file from each source.
    WriteBuiltin(streamingAssets, "v1", {{"Assets/GameRes/builtin.txt", "built in"}});
    const Files files = {{"Assets/GameRes/builtin.txt", "built in"},
                         {"Assets/GameRes/a.bin", std::string(70000, 'a')},
                         {"Assets/GameRes/b.bin", std::string(5000, 'b')},
                         {"Assets/GameRes/c.bin", std::string(5000, 'c')}};
    auto manifest = WriteVersion(cdn, "v2", files, TestKeys().privatePem);
    auto remote = std::make_shared<PrefixRemote>(std::vector<std::string>{FileUrl(cdn)});
    remote->SetVersion("v2");
    Await(package->InitializeAsync(HostParameters(remote, Assets::FileVerifyLevel::Low)));
    Await(package->LoadPackageManifestAsync("v2", 60));
    auto downloader = package->CreateResourceDownloader(2, 0);
    downloader->BeginDownload();
    Await(downloader);
    ASSERT_EQ(downloader->Status(), OperationStatus::Succeeded) << downloader->Error();
    auto cached = [&](const std::string& address) { return CacheFiles() / manifest.Find(address)->CacheKey(); };
    // pread reads from offset 0 whatever the descriptor's current position is, so it does not
    // matter how far the check has read. The buffer of 1 MiB exceeds the largest file here, and a
    // read error yields an empty string.
    auto contents = [](const Assets::ResourcePackage::CheckedFile& file) {
        std::string out(1 << 20, '\0');
        const ssize_t got = ::pread(file.descriptor.get(), out.data(), out.size(), 0);
        out.resize(got < 0 ? 0 : static_cast<size_t>(got));
        return out;
    };

    // Checked, then another file renamed over the path: the descriptor still reads the first.
    auto a = package->OpenCheckedFile("Assets/GameRes/a.bin");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->path, cached("Assets/GameRes/a.bin").string());
    // Written under another name and then renamed over the path. That gives the path a new inode
    // while the open descriptor keeps the old one alive; writing to the path directly would change
    // the very file the descriptor reads.
    WriteText(dataFolder / "other", "swapped in");
    fs::rename(dataFolder / "other", cached("Assets/GameRes/a.bin"));
    EXPECT_EQ(contents(*a), std::string(70000, 'a'));

    auto builtin = package->OpenCheckedFile("Assets/GameRes/builtin.txt");
    ASSERT_TRUE(builtin);
    EXPECT_EQ(contents(*builtin), "built in");

    WriteText(cached("Assets/GameRes/b.bin"), std::string(4999, 'b') + "X");
    fs::remove(cached("Assets/GameRes/c.bin"));
    // The link's target gets exactly the right 5000 bytes on the next line, so a refusal can only
    // be due to the link and not to the content.
    fs::create_symlink(dataFolder / "c-elsewhere", cached("Assets/GameRes/c.bin"));
    WriteText(dataFolder / "c-elsewhere", std::string(5000, 'c'));
    struct Case {
        const char* label;
        const char* address;
        const char* error;
    };
    const Case refused[] = {
        {"one byte changed", "Assets/GameRes/b.bin", "failed its check (SHA-256"},
        {"a symbolic link", "Assets/GameRes/c.bin", "failed its check (cannot open"},
        {"not in the manifest", "Assets/GameRes/nope.bin", "no such asset"},
    };
    for (const auto& c : refused) {
        std::string error;
        EXPECT_FALSE(package->OpenCheckedFile(c.address, &error)) << c.label;
        EXPECT_THAT(error, HasSubstr(c.error)) << c.label;
    }
    // Failing cached copies are dropped, so the next downloader fetches them again.
    EXPECT_FALSE(fs::exists(cached("Assets/GameRes/b.bin")));
    // a.bin is not counted although its path now holds other bytes: nothing has checked it since
    // the swap, so the index still lists it.
    EXPECT_EQ(package->CreateResourceDownloader(2, 0)->TotalDownloadCount(), 2);  // b and c
}

// A cache written before partial files moved beside the committed ones: what can be resumed
// moves to its new place, the rest of the old folder goes, and the download completes.
TEST_F(HostPackageTest, PartialFilesOfTheEarlierLayoutMoveBesideTheirFinalNames) {
    WriteBuiltin(streamingAssets, "", {});
    const Files files = {{"Assets/GameRes/a.bin", std::string(5000, 'a')},
                         {"Assets/GameRes/b.bin", std::string(5000, 'b')}};
    auto manifest = WriteVersion(cdn, "v1", files, TestKeys().privatePem);
    auto remote = std::make_shared<PrefixRemote>(std::vector<std::string>{FileUrl(cdn)});
    remote->SetVersion("v1");
    // The old layout used the same file names in another folder, so moving a file is enough for
    // the downloader to find and resume it.
    const std::string a = manifest.Find("Assets/GameRes/a.bin")->CacheKey() + ".part";
    const std::string b = manifest.Find("Assets/GameRes/b.bin")->CacheKey() + ".part";
    // The short texts written below are true beginnings of the two contents, so a download resumed
    // from them can still pass its check.
    const fs::path legacy = dataFolder / "Packages/GameRes/temp";
    WriteText(legacy / a, "aaaa");                  // resumable: moves
    WriteText(legacy / b, "bb");                    // a newer one is in place already: goes
    WriteText(CacheFiles() / b, "bbb");
    WriteText(legacy / (std::string(64, 'c') + "_1.part"), "ccc");  // larger than its content
    WriteText(legacy / "x.tmp", "junk");

    auto init = Await(package->InitializeAsync(HostParameters(remote)));
    ASSERT_EQ(init->Status(), OperationStatus::Succeeded) << init->Error();
    EXPECT_EQ(init->RemovedFileCount(), 0) << "partial files are not damaged cache entries";
    // The old folder itself has to be gone, including the unrelated x.tmp and not just the partial
    // files.
    EXPECT_FALSE(fs::exists(legacy));
    EXPECT_EQ(ReadText(CacheFiles() / a), "aaaa");
    EXPECT_EQ(ReadText(CacheFiles() / b), "bbb");
    EXPECT_FALSE(fs::exists(CacheFiles() / (std::string(64, 'c') + "_1.part")));

    ASSERT_EQ(Await(package->LoadPackageManifestAsync("v1", 60))->Status(), OperationStatus::Succeeded);
    auto downloader = package->CreateResourceDownloader(2, 0);
    downloader->BeginDownload();
    Await(downloader);
    ASSERT_EQ(downloader->Status(), OperationStatus::Succeeded) << downloader->Error();
    for (const auto& [address, content] : files) EXPECT_EQ(LoadText(*package, address), content) << address;
    // After the commit the content is under the final name and the partial name must no longer
    // exist.
    EXPECT_FALSE(fs::exists(CacheFiles() / a));
    EXPECT_FALSE(fs::exists(CacheFiles() / b));
}

// A file under a cache name that the index does not hold (written after the scan, or a damaged
// copy whose removal failed) is replaced by the verified download, small (unnamed file) or large
// (partial file) alike.
TEST_F(HostPackageTest, AFileUnderTheCacheNameIsReplacedByTheVerifiedDownload) {
    WriteBuiltin(streamingAssets, "", {});
    // The two sizes lie on either side of the limit between the two ways of writing a download, so
    // both ways of putting a file in place are covered.
    const Files files = {{"Assets/GameRes/small.bin", std::string(5000, 's')},
                         {"Assets/GameRes/large.bin", std::string(300000, 'l')}};
    auto manifest = WriteVersion(cdn, "v1", files, TestKeys().privatePem);
    auto remote = std::make_shared<PrefixRemote>(std::vector<std::string>{FileUrl(cdn)});
    remote->SetVersion("v1");
    Await(package->InitializeAsync(HostParameters(remote)));
    ASSERT_EQ(Await(package->LoadPackageManifestAsync("v1", 60))->Status(), OperationStatus::Succeeded);
    // Written after initialisation, so the scan has not seen these files and the index does not
    // hold them. They have the right length, which means that a check of the size alone would take
    // them for finished downloads.
    for (const auto& [address, content] : files)
        WriteText(CacheFiles() / manifest.Find(address)->CacheKey(), std::string(content.size(), 'x'));

    auto downloader = package->CreateResourceDownloader(2, 0);
    downloader->BeginDownload();
    Await(downloader);
    ASSERT_EQ(downloader->Status(), OperationStatus::Succeeded) << downloader->Error();
    for (const auto& [address, content] : files) {
        // The first check reads the file on disk, the second goes through the package, so both the
        // replaced bytes and the new index entry are covered.
        EXPECT_EQ(ReadText(CacheFiles() / manifest.Find(address)->CacheKey()), content) << address;
        EXPECT_EQ(LoadText(*package, address), content) << address;
    }
    for (const auto& entry : fs::directory_iterator(CacheFiles()))
        EXPECT_NE(entry.path().extension(), ".part") << "left behind: " << entry.path();
}

TEST_F(HostPackageTest, TamperedCachedManifestIsDroppedAndFetchedAgain) {
    WriteBuiltin(streamingAssets, "", {});
    WriteVersion(cdn, "v1", V1, TestKeys().privatePem);
    auto remote = std::make_shared<PrefixRemote>(std::vector<std::string>{FileUrl(cdn)});
    remote->SetVersion("v1");
    Await(package->InitializeAsync(HostParameters(remote)));
    ASSERT_EQ(Await(package->LoadPackageManifestAsync("v1", 60))->Status(), OperationStatus::Succeeded);
    // The first manifest load stored this copy; with the CDN gone it is the only source left for
    // v1.
    const fs::path cached = dataFolder / "Packages/GameRes/manifests/v1/GameRes.manifest.json";
    ASSERT_TRUE(fs::exists(cached));
    auto text = ReadText(cached);
    // The replacement has the same length and leaves the text well-formed, with big.bin one byte
    // larger. It is the signature that has to give the change away.
    text.replace(text.find("200000"), 6, "200001");
    WriteText(cached, text);

    fs::remove_all(cdn);  // no network copy either: the load must fail, not use the tampered one
    // The first package has already verified v1 and made it active, so a new one is needed to read
    // the stored copy again.
    Restart();
    Await(package->InitializeAsync(HostParameters(remote)));
    auto load = Await(package->LoadPackageManifestAsync("v1", 60));
    EXPECT_EQ(load->Status(), OperationStatus::Failed);
    EXPECT_THAT(load->Error(), HasSubstr("GameRes.manifest.json"));
    EXPECT_FALSE(fs::exists(cached)) << "the tampered copy is removed";
    // A failed load with nothing active before it leaves the version empty.
    EXPECT_EQ(package->GetPackageVersion(), "");
}

TEST_F(HostPackageTest, NoRemoteAddressFailsEachRequestClearly) {
    WriteBuiltin(streamingAssets, "v1", V1);
    WriteVersion(cdn, "v2", V2, TestKeys().privatePem);
    // The remote services exist but offer no address, so initialisation succeeds and the lack only
    // shows in the requests that need the network.
    auto remote = std::make_shared<PrefixRemote>(std::vector<std::string>{});
    Await(package->InitializeAsync(HostParameters(remote)));
    auto version = Await(package->RequestPackageVersionAsync(true, 60));
    EXPECT_EQ(version->Status(), OperationStatus::Failed);
    EXPECT_THAT(version->Error(), HasSubstr("GameRes.record.json: no remote address"));
    // v2 does lie in the CDN folder, so the error is about the missing address and not about a
    // missing version.
    auto manifest = Await(package->LoadPackageManifestAsync("v2", 60));
    EXPECT_THAT(manifest->Error(), HasSubstr("no remote address"));
    ASSERT_EQ(Await(package->LoadPackageManifestAsync("v1", 60))->Status(), OperationStatus::Succeeded)
        << "the built-in version needs no network";
}

TEST_F(HostPackageTest, CacheFolderOutsideTheDataFolderIsRefused) {
    WriteBuiltin(streamingAssets, "v1", V1);
    auto params = HostParameters(std::make_shared<PrefixRemote>(std::vector<std::string>{FileUrl(cdn)}));
    // The path begins with the data folder but leads out of it, to the folder elsewhere beside it.
    // Comparing the text of the beginnings would accept it; the parent step has to be resolved
    // first.
    params.cacheFileSystem.rootDirectory = (dataFolder / "../elsewhere").string();
    auto init = Await(package->InitializeAsync(params));
    EXPECT_EQ(init->Status(), OperationStatus::Failed);
    EXPECT_THAT(init->Error(), HasSubstr("must be inside the data folder"));
    // The refusal has to come before the cache creates its folders, so nothing may appear at the
    // outside location.
    EXPECT_FALSE(fs::exists(temp / "elsewhere"));
}
