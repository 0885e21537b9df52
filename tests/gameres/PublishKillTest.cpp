// `gameres build` and `gameres prune` killed at random points, 10 trials each: after every kill the
// CDN folder's current version still verifies, and the next command finishes the job.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "apps/gameres/PackagePruner.h"
#include "apps/gameres/PackageVerifier.h"
#include "tests/gameres/GameResFixture.h"

using namespace GameResTest;
namespace fs = std::filesystem;

namespace {

class PublishKillTest : public GameResFixture {
protected:
    GameRes::VerifyReport VerifyCurrent() {
        GameRes::VerifyOptions options;
        options.cdnDir = cdn.string();
        options.publicKeyPath = publicKeyFile;
        return GameRes::PackageVerifier::Verify(options);
    }
    // Runs the tool with `args`, kills it after `delay` (unless it ended first); true when it had ended.
    static bool RunAndKill(const std::vector<std::string>& args, std::chrono::microseconds delay) {
        Child child(args, false);
        std::this_thread::sleep_for(delay);
        child.Signal(SIGKILL);
        return child.Wait() == 0;
    }
    // Microseconds a complete run of the tool takes.
    static int64_t TimeRun(const std::vector<std::string>& args) {
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(RunProcess(args).exitCode, 0);
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    }
    // A build killed after `delay`, or in near-commit runs just after the CDN folder gains a finished name
    // (the version folder renamed into place, the record); true when the tool had ended first.
    bool RunAndKillSomewhere(const std::vector<std::string>& args, std::chrono::microseconds delay) {
        if (!KillNearCommits()) return RunAndKill(args, delay);
        Child child(args, false);
        WaitForNewFinishedFile(cdn, std::chrono::seconds(5));
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        child.Signal(SIGKILL);
        return child.Wait() == 0;
    }
    const uint32_t seed = KillSeed(20240615);
    const int trials = KillTrials(10);
    std::mt19937 random{seed};
};

// Files of one trial's version: different bytes each trial, so every build writes them anew.
void WriteAssets(const fs::path& dir, int trial) {
    fs::remove_all(dir);
    for (int i = 0; i < 24; ++i)
        AssetsTest::WriteText(dir / ("data/" + std::to_string(i) + ".bin"),
                              std::string(256 * 1024, static_cast<char>('a' + (trial * 7 + i) % 26)) + std::to_string(trial));
}

}  // namespace

TEST_F(PublishKillTest, AKilledBuildLeavesACurrentVersionThatVerifies) {
    const fs::path assets = temp / "assets";
    auto buildArgs = [&](const std::string& version) {
        return std::vector<std::string>{GAMERES_EXE, "build", assets.string(), "--out", cdn.string(), "--version", version,
                                        "--key", keyFile};
    };
    WriteAssets(assets, 100);
    const int64_t full = TimeRun(buildArgs("v0"));
    int completed = 0;
    std::string current = "v0";
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        WriteAssets(assets, trial);
        const std::string version = "v" + std::to_string(trial + 1);
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int64_t>(0, full * 11 / 10)(random));
        if (RunAndKillSomewhere(buildArgs(version), delay)) ++completed;
        const auto report = VerifyCurrent();
        EXPECT_TRUE(report.Ok()) << testing::PrintToString(report.problems);
        EXPECT_TRUE(report.version == current || report.version == version) << report.version;
        current = report.version;
    }
    EXPECT_LT(completed, trials) << "no kill landed before the end of a build";

    // What the kills left blocks nothing: another build and a prune finish, and nothing stray stays.
    WriteAssets(assets, 50);
    ASSERT_EQ(RunProcess(buildArgs("v-final")).exitCode, 0);
    GameRes::PruneOptions prune;
    prune.cdnDir = cdn.string();
    prune.keep = 1;
    GameRes::PackagePruner::Prune(prune);
    for (const auto& entry : fs::directory_iterator(cdn)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "v-final" || name == ".gameres.lock" || name.rfind("GameRes.", 0) == 0) << name;
    }
    EXPECT_TRUE(VerifyCurrent().Ok());
}

TEST_F(PublishKillTest, AKilledPruneLeavesACurrentVersionThatVerifies) {
    Build("v1", {{"a.txt", "a"}});
    Build("v2", {{"a.txt", "b"}, {"b.bin", std::string(4096, 'b')}});
    // Old versions with many files, so that removing them takes a while.
    auto makeOld = [&](int trial) {
        for (int k = 0; k < 3; ++k) {
            const fs::path dir = cdn / ("old-" + std::to_string(trial) + "-" + std::to_string(k));
            fs::copy(cdn / "v1", dir);
            for (int i = 0; i < 700; ++i) std::ofstream(dir / (std::to_string(i) + ".junk")) << i;
        }
    };
    const std::vector<std::string> pruneArgs{GAMERES_EXE, "prune", cdn.string(), "--keep", "2"};
    makeOld(100);
    const int64_t full = TimeRun(pruneArgs);
    int completed = 0;
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        makeOld(trial);
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int64_t>(0, full * 11 / 10)(random));
        if (RunAndKill(pruneArgs, delay)) ++completed;
        const auto report = VerifyCurrent();
        EXPECT_TRUE(report.Ok()) << testing::PrintToString(report.problems);
        EXPECT_EQ(report.version, "v2");
        EXPECT_TRUE(fs::exists(cdn / "v1")) << "the newest older version is kept";
    }
    EXPECT_LT(completed, trials) << "no kill landed before the end of a prune";

    ASSERT_EQ(RunProcess(pruneArgs).exitCode, 0);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(cdn))
        if (entry.is_directory()) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"v1", "v2"})) << "the next prune finishes what the killed ones began";
}
