/*
 * Drives the launcher that opens the asset package at start-up, against a built-in package, a
 * local CDN server, or both. A run goes through three stages, initialising the package, requesting
 * the version and loading the manifest, and ends either ready or with LastError naming the stage
 * that failed. The launcher's state is static, so the tests also cover what a second run does
 * after success, after failure, beside a run in progress and after one that was abandoned. Runtime
 * hooks are reset when a run starts work and installed once it is ready. RunLauncher returning
 * true means only that the run ended; IsReady tells how.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/assets/AssetPackageManager.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/VersionRecord.h"
#include "platform/engine/Files.h"
#include "platform/engine/FrameLoop.h"
#include "tests/support/StepUntil.h"
#include "tests/update/PackageFixture.h"
#include "update/KestrelLauncher.h"

namespace {

namespace fs = std::filesystem;
using Engine::LogLevel;
using Game::AOT::KestrelLauncher;

// The two versions differ only in ui/logo.txt, so moving from one to the other changes a single
// file.
const UpdateTest::Files kV1 = {{"hotfix/hotfix_list.txt", "Game.Hotfix.dll\n"}, {"ui/logo.txt", "logo v1"}};
const UpdateTest::Files kV2 = {{"hotfix/hotfix_list.txt", "Game.Hotfix.dll\n"}, {"ui/logo.txt", "logo v2"}};

// What a hook throws: nothing, a standard exception, or a value of another type (game code may
// throw anything).
enum class Throws { Nothing, StdError, OtherValue };

// Counts calls and fails on request. The count goes up before the throw, so a hook that breaks
// still shows that it was called.
struct CountingHooks final : Game::AOT::IResourceRuntimeHooks {
    int resets = 0;
    int installs = 0;
    Throws onReset = Throws::Nothing;
    Throws onInstall = Throws::Nothing;
    void Reset() override {
        ++resets;
        Raise(onReset);
    }
    void Install() override {
        ++installs;
        Raise(onInstall);
    }
    static void Raise(Throws what) {
        if (what == Throws::StdError) throw std::runtime_error("hook broke");
        if (what == Throws::OtherValue) throw 42;
    }
};

class KestrelLauncherTest : public UpdateTest::PackageTestBase {};

// One service serves all rows, so their order matters: a row sets the version only if it has one,
// and the first row must run before any version was set.
TEST_F(KestrelLauncherTest, RemoteUrlsTable) {
    KestrelLauncher::PrefixRemoteService service({"http://a", "http://b/"});
    struct Case {
        const char* label;
        std::optional<std::string> version;
        std::string file;
        std::vector<std::string> urls;
    };
    // The package's own version file stays at the root whatever version is set, since a client has
    // to read it before it knows which directory to use. The match is on this package's name:
    // Other.version goes into the version directory like any other file.
    const Case cases[] = {
        {"no version yet", std::nullopt, "x.bundle", {"http://a/x.bundle", "http://b/x.bundle"}},
        {"version directory", "2024", "x.bundle", {"http://a/2024/x.bundle", "http://b/2024/x.bundle"}},
        {"version file stays at the root", "2024", "GameRes.version", {"http://a/GameRes.version", "http://b/GameRes.version"}},
        {"other package's version file is not special", "2024", "Other.version",
         {"http://a/2024/Other.version", "http://b/2024/Other.version"}},
        {"empty version clears the directory", "", "x.bundle", {"http://a/x.bundle", "http://b/x.bundle"}},
    };
    for (const auto& c : cases) {
        if (c.version) service.SetVersion(*c.version);
        EXPECT_EQ(service.GetRemoteUrls(c.file), c.urls) << c.label;
    }
    // Setting an empty version is the same as having none, so no URL gets a doubled slash from an
    // empty directory name.
    EXPECT_FALSE(service.Version().has_value());

    // Blanks are kept here, unlike in NormalizeConfigRecord, which trims the roots of a settings
    // record. Roots that reach the service by another way must already be trimmed.
    KestrelLauncher::PrefixRemoteService trailing({"http://c///", " http://d "});
    trailing.SetVersion("v1");
    EXPECT_EQ(trailing.GetRemoteUrls("m.json"), (std::vector<std::string>{"http://c/v1/m.json", " http://d /v1/m.json"}))
        << "roots are used as given, only trailing slashes go";
    EXPECT_TRUE(KestrelLauncher::PrefixRemoteService({}).GetRemoteUrls("x").empty());
}

// With no root configured the launcher does not fail but plays from the built-in package, and the
// version stage reports the built-in version as the remote one. All three stages still run and are
// timed once each.
TEST_F(KestrelLauncherTest, OfflineModeWithoutRoots) {
    BuildVersion("v1", kV1);
    InstallBuiltin();
    ASSERT_TRUE(RunLauncher());
    EXPECT_TRUE(KestrelLauncher::IsReady());
    EXPECT_FALSE(KestrelLauncher::IsHostMode());
    EXPECT_EQ(KestrelLauncher::LocalVersion(), "v1");
    EXPECT_EQ(KestrelLauncher::RemoteVersion(), "v1");
    EXPECT_EQ(KestrelLauncher::LastError(), "");
    EXPECT_TRUE(log->Has(LogLevel::Info, "[KestrelLauncher] offline play mode (no remote url configured)."));
    EXPECT_TRUE(log->Has(LogLevel::Info, "[KestrelLauncher] ready. package=GameRes version=v1 remoteVersion=v1 mode=LocalPlayMode"));
    for (const char* stage : {"[BootTiming] 1/6 InitializePackage（扫沙盒 + 逐 bundle 校验 + 内置 catalog）=",
                              "[BootTiming] 2/6 RequestPackageVersion（网络，URL 带时间戳必回源）=",
                              "[BootTiming] 3/6 LoadPackageManifest（沙盒无该版本才下载清单）="})
        EXPECT_EQ(log->Count(stage), 1u) << stage;
    // This line belongs to host mode; seeing it here would mean that a CDN directory had been
    // chosen without a CDN.
    EXPECT_FALSE(log->Contains("CDN 远端版本目录"));
}

// v2 is built after the built-in package was installed, so the app ships v1 while the CDN offers
// v2. Being ready with v2 as the local version shows that the manifest in use is the downloaded
// one.
TEST_F(KestrelLauncherTest, HostModeUsesTheLaunchPolicyRoots) {
    BuildVersion("v1", kV1);
    InstallBuiltin();
    BuildVersion("v2", kV2);
    const std::string root = StartCdn();
    LoadLaunchFileWithCdn();
    ASSERT_TRUE(RunLauncher());
    EXPECT_TRUE(KestrelLauncher::IsReady()) << KestrelLauncher::LastError();
    EXPECT_TRUE(KestrelLauncher::IsHostMode());
    EXPECT_EQ(KestrelLauncher::RemoteVersion(), "v2");
    EXPECT_EQ(KestrelLauncher::LocalVersion(), "v2");
    EXPECT_TRUE(log->Has(LogLevel::Info, "[KestrelLauncher] host play mode. remote=" + root));
    EXPECT_TRUE(log->Has(LogLevel::Info, "[KestrelLauncher] CDN 远端版本目录 = v2"));
    EXPECT_TRUE(log->Has(LogLevel::Info, "[KestrelLauncher] ready. package=GameRes version=v2 remoteVersion=v2 mode=HostPlayMode"));
    int timings = 0;
    for (const auto& line : log->Messages(LogLevel::Info)) {
        if (line.rfind("[BootTiming] ", 0) != 0) continue;
        ++timings;
        // The whole line has to match: a stage number from 1 to 3 out of 6 and a duration in whole
        // milliseconds. Tools or people reading these lines depend on that shape, so a fractional
        // duration fails here.
        EXPECT_TRUE(std::regex_match(line, std::regex(R"(\[BootTiming\] [1-3]/6 .*=[0-9]+ms)"))) << line;
    }
    EXPECT_EQ(timings, 3);
    bool manifestFromVersionDir = false;
    for (const auto& request : server->Requests())
        if (request.path.find("/v2/GameRes.manifest.json") == 0) manifestFromVersionDir = true;
    EXPECT_TRUE(manifestFromVersionDir);
}

// The launch file names a root that does not lead to the test server, so the launcher can become
// ready only by using RemoteUrls. The log repeats the root with its trailing slash, as it was
// given.
TEST_F(KestrelLauncherTest, RemoteUrlsWinOverTheLaunchPolicy) {
    BuildVersion("v1", kV1);
    InstallBuiltin();
    const std::string root = StartCdn();
    LoadLaunchFile(R"({"cdnUrls": ["http://127.0.0.1:1/unused"]})");
    KestrelLauncher::RemoteUrls() = {root + "/"};
    ASSERT_TRUE(RunLauncher());
    EXPECT_TRUE(KestrelLauncher::IsReady()) << KestrelLauncher::LastError();
    EXPECT_TRUE(log->Has(LogLevel::Info, "[KestrelLauncher] host play mode. remote=" + root + "/"));
}

// Follows one pair of hooks through failure, success and a repeated call. A failed run resets but
// does not install (1 and 0), the next run does both (2 and 1), and a call on a ready launcher
// does neither.
TEST_F(KestrelLauncherTest, VersionRequestFailureThenRestartSucceeds) {
    InstallKeyOnly();
    const std::string root = StartCdn();  // an empty CDN: no version file yet
    LoadLaunchFileWithCdn();
    auto hooks = std::make_shared<CountingHooks>();
    KestrelLauncher::SetHooks(hooks);
    ASSERT_TRUE(RunLauncher());
    EXPECT_FALSE(KestrelLauncher::IsReady());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the message depends on the failure and is left open.
    EXPECT_EQ(KestrelLauncher::LastError().rfind("RequestPackageVersion failed: ", 0), 0u) << KestrelLauncher::LastError();
    EXPECT_TRUE(log->Has(LogLevel::Error, "[KestrelLauncher] " + KestrelLauncher::LastError()));
    EXPECT_EQ(KestrelLauncher::RemoteVersion(), "");
    EXPECT_TRUE(KestrelLauncher::Package()) << "the created package is kept after a failure";
    EXPECT_EQ(hooks->resets, 1);
    EXPECT_EQ(hooks->installs, 0);

    // The running server now has a version to offer. Success has to clear the error of the earlier
    // run as well as set ready.
    BuildVersion("v1", kV1);
    ASSERT_TRUE(RunLauncher());
    EXPECT_TRUE(KestrelLauncher::IsReady()) << KestrelLauncher::LastError();
    EXPECT_EQ(KestrelLauncher::LastError(), "");
    EXPECT_EQ(hooks->resets, 2);
    EXPECT_EQ(hooks->installs, 1);

    // A run after a ready one ends at once: no hooks, no logs.
    log->Clear();
    ASSERT_TRUE(RunLauncher());
    EXPECT_EQ(hooks->resets, 2);
    EXPECT_EQ(hooks->installs, 1);
    EXPECT_TRUE(log->Messages().empty());

    // Setting hooks while ready installs them at once.
    auto later = std::make_shared<CountingHooks>();
    KestrelLauncher::SetHooks(later);
    EXPECT_EQ(later->installs, 1);
}

// Three runs each break one link of the chain from record to manifest, and the error prefix shows
// which stage noticed. The log is not cleared in between, so the final count covers all of them.
TEST_F(KestrelLauncherTest, BadInputFromTheCdnFailsTheStage) {
    BuildVersion("v1", kV1);
    InstallKeyOnly();
    StartCdn();
    LoadLaunchFileWithCdn();
    // The signed version record is what clients act on (the plain version file is for older ones).
    const auto recordFile = Cdn() / "GameRes.record.json";
    const auto manifest = Cdn() / "v1" / "GameRes.manifest.json";
    // Kept so that the genuine record can be put back for the last part, after two others have
    // overwritten it.
    const std::string record = Engine::Files::ReadIfExists(recordFile.string()).value();

    // A version record with garbage.
    UpdateTest::WriteFile(recordFile, "../../etc\x01\xFF\n");
    ASSERT_TRUE(RunLauncher());
    EXPECT_FALSE(KestrelLauncher::IsReady());
    EXPECT_EQ(KestrelLauncher::LastError().rfind("RequestPackageVersion failed: ", 0), 0u) << KestrelLauncher::LastError();

    // A manifest of another package, correctly signed, named by a correctly signed record.
    BuildVersion("v9", kV1, "Other");
    fs::create_directories(Cdn() / "v9");
    fs::copy_file(Cdn() / "v9" / "Other.manifest.json", Cdn() / "v9" / "GameRes.manifest.json");
    fs::copy_file(Cdn() / "v9" / "Other.manifest.json.sig", Cdn() / "v9" / "GameRes.manifest.json.sig");
    // Starts from the genuine record and changes just what must differ, so that the record itself
    // passes: a higher sequence, the new version and the true hash of the copied manifest. What
    // remains wrong is the package named inside the manifest.
    Assets::VersionRecord other = Assets::VersionRecord::Parse(record, "record");
    other.version = "v9";
    other.sequence += 10;
    other.manifestSha256 = Assets::Sha256::OfFile((Cdn() / "v9" / "GameRes.manifest.json").string());
    // Signing comes after the fields are set, because a signature made earlier would not match the
    // changed record and the run would stop at the version stage instead.
    other.Sign(Engine::Files::ReadIfExists((Keys() / GameRes::KeyFiles::PrivateKeyName).string()).value());
    UpdateTest::WriteFile(recordFile, other.ToJson());
    ASSERT_TRUE(RunLauncher());
    EXPECT_FALSE(KestrelLauncher::IsReady());
    EXPECT_EQ(KestrelLauncher::LastError().rfind("LoadPackageManifest failed: ", 0), 0u) << KestrelLauncher::LastError();

    // A tampered manifest: no longer the one the record names.
    EXPECT_FALSE(fs::exists(Data() / "Packages" / "GameRes.freshness.json"))
        << "a record whose manifest failed does not become the one to beat";
    // This record has a lower sequence than the v9 one. It gets as far as the manifest stage
    // because the failed v9 record was not remembered; otherwise it would count as a step
    // backwards.
    UpdateTest::WriteFile(recordFile, record);
    std::string text;
    {
        std::ifstream in(manifest, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // One added space leaves the JSON just as readable but changes its hash, so parsing alone
    // could not reveal the difference.
    UpdateTest::WriteFile(manifest, text + " ");
    ASSERT_TRUE(RunLauncher());
    EXPECT_FALSE(KestrelLauncher::IsReady());
    EXPECT_EQ(KestrelLauncher::LastError().rfind("LoadPackageManifest failed: ", 0), 0u) << KestrelLauncher::LastError();
    EXPECT_EQ(log->Count("[KestrelLauncher] ready."), 0u);
}

// A ready launcher whose package manager other code has torn down (and perhaps started again)
// runs again on the next call; that run must not go on reading "ready" from the old package:
// not while it runs, and not after it fails.
TEST_F(KestrelLauncherTest, ReRunAfterTheManagerWentAwayIsNotReadyUntilItSucceeds) {
    struct Case {
        const char* label;
        bool managerStartedAgain;
    };
    BuildVersion("v1", kV1);
    InstallBuiltin();
    StartCdn();
    LoadLaunchFileWithCdn();
    for (const Case& c : {Case{"manager destroyed", false}, Case{"manager destroyed and started again", true}}) {
        SCOPED_TRACE(c.label);
        // Lifts the faults left by the previous round, since every round has to begin with a
        // launcher that really becomes ready.
        server->SetFaults({});
        ASSERT_TRUE(RunLauncher());
        ASSERT_TRUE(KestrelLauncher::IsReady()) << KestrelLauncher::LastError();

        Assets::AssetPackageManager::Destroy();
        if (c.managerStartedAgain) Assets::AssetPackageManager::Initialize();
        GameRes::CdnFaults down;
        // The built-in v1 is present throughout, yet the run is expected to fail: with a CDN
        // configured, the launcher does not fall back to the built-in version when the version
        // request fails.
        down.failShare = 1;  // every request answered with HTTP 500: the version request fails
        server->SetFaults(down);
        // Started by hand instead of through RunLauncher, because the test has to look at IsReady
        // between the start and the end of the run.
        auto run = Engine::StartRoutine(KestrelLauncher::InitializeRoutine());
        ASSERT_TRUE(run.IsRunning()) << "the run waits for its first stage";
        EXPECT_FALSE(KestrelLauncher::IsReady()) << "while the run is under way";
        ASSERT_TRUE(RunToEnd(KestrelLauncher::InitializeRoutine()));  // ends after the first run
        ASSERT_FALSE(run.IsRunning());
        EXPECT_FALSE(KestrelLauncher::IsReady());
        EXPECT_EQ(KestrelLauncher::LastError().rfind("RequestPackageVersion failed: ", 0), 0u) << KestrelLauncher::LastError();
    }
}

// The second run must join the first, not repeat it or return early. Ending early would let its
// caller go on with a package that is not ready, and repeating would show up as stages logged
// twice.
TEST_F(KestrelLauncherTest, TwoRunsStartedInTheSameFrame) {
    BuildVersion("v1", kV1);
    InstallBuiltin();
    StartCdn();
    LoadLaunchFileWithCdn();
    log->Clear();
    auto first = Engine::StartRoutine(KestrelLauncher::InitializeRoutine());
    auto second = Engine::StartRoutine(KestrelLauncher::InitializeRoutine());
    bool secondEndedFirst = false;
    ASSERT_TRUE(TestSupport::StepUntil([&] {
        // Checked on every step, as the order in which the two ended can no longer be told once
        // both have stopped.
        if (!second.IsRunning() && first.IsRunning()) secondEndedFirst = true;
        return !first.IsRunning() && !second.IsRunning();
    }, 60));
    EXPECT_FALSE(secondEndedFirst);
    EXPECT_TRUE(KestrelLauncher::IsReady());
    EXPECT_EQ(log->Count("[BootTiming] 1/6"), 1u);
    EXPECT_EQ(log->Count("host play mode"), 1u);
    EXPECT_EQ(log->Count("[KestrelLauncher] ready."), 1u);
}

// Destroying the owner stops a routine in the middle, so it never gets to the end of its own work.
// If the launcher still took that run to be in progress, the next one would wait for it forever.
TEST_F(KestrelLauncherTest, AbandonedRunDoesNotBlockTheNextOne) {
    BuildVersion("v1", kV1);
    InstallBuiltin();
    GameRes::CdnFaults stalled;
    // Only requests for the version file are slowed, which keeps the run waiting in its second
    // stage when its owner is destroyed.
    stalled.delaySeconds = 0.3;
    stalled.faultPattern = "GameRes.version";
    StartCdn(stalled);
    LoadLaunchFileWithCdn();
    auto host = Engine::GameObject::Create("host");
    // Adds nothing of its own; it exists to own the routine, so that the run's life is tied to the
    // game object.
    struct Holder final : Engine::Component {};
    auto& holder = host->AddComponent<Holder>();
    holder.StartRoutine(KestrelLauncher::InitializeRoutine());
    Engine::FrameLoop::Step(2);
    Engine::GameObject::Destroy(*host);  // abandons the run while it waits for the version
    Engine::FrameLoop::Step(2);
    server->SetFaults({});
    ASSERT_TRUE(RunLauncher());
    EXPECT_TRUE(KestrelLauncher::IsReady()) << KestrelLauncher::LastError();
}

// An error in a hook is logged and the run goes on to ready, with the other hook still called. A
// standard exception is logged with its type and message; any other thrown value has neither and
// becomes "unknown error", which needs a handler broader than one for std::exception.
TEST_F(KestrelLauncherTest, FailingHookDoesNotStopTheLauncher) {
    struct Case {
        const char* label;
        Throws onReset, onInstall;
        const char* logged;
    };
    const Case cases[] = {
        {"Install throws a standard error", Throws::Nothing, Throws::StdError,
         "[KestrelLauncher] IResourceRuntimeHooks.Install 失败: std::runtime_error: hook broke"},
        {"Install throws another value", Throws::Nothing, Throws::OtherValue,
         "[KestrelLauncher] IResourceRuntimeHooks.Install 失败: unknown error"},
        {"Reset throws another value", Throws::OtherValue, Throws::Nothing,
         "[KestrelLauncher] IResourceRuntimeHooks.Reset 失败: unknown error"},
    };
    BuildVersion("v1", kV1);
    InstallBuiltin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A ready launcher ends a new run at once without touching the hooks, so each row needs a
        // launcher that has not run. It also keeps SetHooks below from installing immediately,
        // which would make the install count 2.
        KestrelLauncher::ResetForTests();
        log->Clear();
        auto hooks = std::make_shared<CountingHooks>();
        hooks->onReset = c.onReset;
        hooks->onInstall = c.onInstall;
        KestrelLauncher::SetHooks(hooks);
        ASSERT_TRUE(RunLauncher());
        EXPECT_TRUE(KestrelLauncher::IsReady()) << KestrelLauncher::LastError();
        EXPECT_EQ(hooks->resets, 1);
        EXPECT_EQ(hooks->installs, 1);
        EXPECT_TRUE(log->Has(LogLevel::Error, c.logged));
        EXPECT_TRUE(log->Contains("[KestrelLauncher] ready."));
    }
}

}  // namespace
