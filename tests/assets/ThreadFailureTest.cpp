// When the system refuses a thread: an operation fails with the reason (and can be tried again),
// a downloader with fewer workers than asked still fetches everything, one with none fails instead
// of reporting success, and a cache scan does its checks on the threads it has.
//
// The refusals come from a pthread_create of this program's own that fails on demand and forwards
// to the C library otherwise. Sanitizer runtimes define pthread_create themselves, so there the
// tests are skipped.

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

#include "platform/assets/Sha256.h"
#include "tests/assets/PackageFixture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARMAC_SANITIZED_THREADS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARMAC_SANITIZED_THREADS 1
#endif

namespace {

// The next `allow` thread creations succeed, the `fail` after them are refused with EAGAIN.
std::atomic<int> allowLeft{0};
std::atomic<int> failLeft{0};

[[maybe_unused]] bool RefuseThisThread() {
    if (failLeft.load() <= 0) return false;
    for (int allow = allowLeft.load(); allow > 0;)
        if (allowLeft.compare_exchange_weak(allow, allow - 1)) return false;
    for (int fail = failLeft.load(); fail > 0;)
        if (failLeft.compare_exchange_weak(fail, fail - 1)) return true;
    return false;
}

// Refusals for the life of one scope.
class RefusedThreads {
public:
    RefusedThreads(int allow, int fail) {
        allowLeft = allow;
        failLeft = fail;
    }
    ~RefusedThreads() {
        failLeft = 0;
        allowLeft = 0;
    }
};

}  // namespace

#ifndef TARMAC_SANITIZED_THREADS
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (RefuseThisThread()) return EAGAIN;
    return real(thread, attr, start, arg);
}
#endif

namespace {

using AssetsTest::Files;
using AssetsTest::PrefixRemote;
using Assets::OperationStatus;
using testing::HasSubstr;

class ThreadFailureTest : public AssetsTest::PackageFixture {
protected:
    void SetUp() override {
#ifdef TARMAC_SANITIZED_THREADS
        GTEST_SKIP() << "the sanitizer runtime owns pthread_create";
#endif
        PackageFixture::SetUp();
        AssetsTest::WriteBuiltin(streamingAssets, "v1", {{"Assets/GameRes/a.txt", "builtin"}});
        AssetsTest::WriteVersion(cdn, "v2", V2, AssetsTest::TestKeys().privatePem);
        remote = std::make_shared<PrefixRemote>(std::vector<std::string>{FileUrl(cdn)});
        remote->SetVersion("v2");
    }

    // Initialised in host mode with v2's manifest active.
    void Ready() {
        auto init = Await(package->InitializeAsync(HostParameters(remote)));
        ASSERT_EQ(init->Status(), OperationStatus::Succeeded) << init->Error();
        auto manifest = Await(package->LoadPackageManifestAsync("v2", 60));
        ASSERT_EQ(manifest->Status(), OperationStatus::Succeeded) << manifest->Error();
    }

    const Files V2 = {{"Assets/GameRes/a.txt", "one"}, {"Assets/GameRes/b.txt", "two"},
                      {"Assets/GameRes/c.txt", "three"}, {"Assets/GameRes/d.txt", "four"}};
    std::shared_ptr<PrefixRemote> remote;
};

TEST_F(ThreadFailureTest, AnOperationWithoutAThreadFailsWithTheReasonAndCanBeTriedAgain) {
    {
        RefusedThreads refused(0, 1);
        auto init = Await(package->InitializeAsync(HostParameters(remote)));
        EXPECT_EQ(init->Status(), OperationStatus::Failed);
        EXPECT_THAT(init->Error(), HasSubstr("cannot start a background thread"));
    }
    auto again = Await(package->InitializeAsync(HostParameters(remote)));
    EXPECT_EQ(again->Status(), OperationStatus::Succeeded) << again->Error();
}

TEST_F(ThreadFailureTest, ADownloadWithFewerWorkersThanAskedFetchesEverything) {
    Ready();
    auto downloader = package->CreateResourceDownloader(4, 0);
    ASSERT_EQ(downloader->TotalDownloadCount(), 4);
    {
        RefusedThreads refused(1, 3);
        downloader->BeginDownload();
    }
    Await(downloader);
    EXPECT_EQ(downloader->Status(), OperationStatus::Succeeded) << downloader->Error();
    for (const auto& [address, content] : V2) EXPECT_EQ(AssetsTest::LoadText(*package, address), content) << address;
}

TEST_F(ThreadFailureTest, ADownloadWithoutAnyWorkerFailsInsteadOfSucceeding) {
    Ready();
    auto downloader = package->CreateResourceDownloader(4, 0);
    {
        RefusedThreads refused(0, 4);
        downloader->BeginDownload();
    }
    Await(downloader);
    EXPECT_EQ(downloader->Status(), OperationStatus::Failed);
    EXPECT_THAT(downloader->Error(), HasSubstr("4 of 4 files failed"));
    EXPECT_THAT(downloader->Error(), HasSubstr("cannot start a download thread"));
    EXPECT_FALSE(package->IsAssetAvailable("Assets/GameRes/b.txt"));
}

TEST_F(ThreadFailureTest, ACacheScanChecksEveryEntryOnTheThreadsItGets) {
    Ready();
    auto downloader = package->CreateResourceDownloader(4, 0);
    downloader->BeginDownload();
    Await(downloader);
    ASSERT_EQ(downloader->Status(), OperationStatus::Succeeded) << downloader->Error();
    AssetsTest::WriteText(CacheFiles() / (Assets::Sha256::OfBytes("two") + "_3"), "TWO");  // damaged entry

    Restart();
    auto parameters = HostParameters(remote, Assets::FileVerifyLevel::High);
    parameters.cacheFileSystem.fileVerifyMaxConcurrency = 8;
    RefusedThreads refused(1, 100);  // the initialisation's own thread, then no scan helper
    auto init = Await(package->InitializeAsync(parameters));
    ASSERT_EQ(init->Status(), OperationStatus::Succeeded) << init->Error();
    EXPECT_EQ(init->VerifiedFileCount(), 3);
    EXPECT_EQ(init->RemovedFileCount(), 1);
}

}  // namespace
