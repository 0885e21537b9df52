#pragma once
// Fixture of the tool and end-to-end suites: package versions built with the tool's builder from
// asset folders, a key pair on disk, child processes (the tool, nginx) started and stopped by pid.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/gameres/CdnServer.h"
#include "apps/gameres/PackageBuilder.h"
#include "platform/assets/ResourceDownloader.h"
#include "tests/assets/PackageFixture.h"

namespace GameResTest {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end, capturing both streams.
ProcessResult RunProcess(const std::vector<std::string>& argv);

// A child process with its standard output on a pipe; killed (SIGKILL) and reaped by the
// destructor if still running.
class Child {
public:
    explicit Child(const std::vector<std::string>& argv, bool pipeStdout = true);
    ~Child();
    pid_t Pid() const { return pid_; }
    std::string ReadLine();  // first line of standard output
    void Signal(int signal);
    int Wait();              // exit code, or 128 + signal

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

// nginx serving `root` on a free 127.0.0.1 port, with its own config and prefix in `prefix`.
class Nginx {
public:
    Nginx(const std::string& root, const std::string& prefix);
    ~Nginx();
    int Port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    std::unique_ptr<Child> child_;
    int port_ = 0;
};

int FreePort();
// Body of a GET, or "" on any failure.
std::string HttpGet(const std::string& url);

class GameResFixture : public AssetsTest::PackageFixture {
protected:
    void SetUp() override;

    // Writes `files` (address under "Assets/GameRes/" -> content) to a fresh assets folder and
    // builds them as `version` into the CDN folder.
    GameRes::BuildResult Build(const std::string& version, const AssetsTest::Files& files);
    std::string keyFile;
    std::string publicKeyFile;
};

// A GameResFixture whose CDN folder is served on loopback, with the package's remote pointed at
// the server. Serve() replaces the server (a fresh request log and faults) and the remote.
class ServedFixture : public GameResFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    void Serve();

    // Initialises with `params` (HostParameters(remote) when none), loads `version`'s manifest
    // (fault-free), then applies `faults` to the server.
    void Ready(const std::string& version, GameRes::CdnFaults faults,
               const std::optional<Assets::InitializeParameters>& params = std::nullopt);
    // What a download of the active manifest came to, with each file's error as reported.
    struct DownloadOutcome {
        Assets::OperationStatus status = Assets::OperationStatus::None;
        std::string error;
        std::vector<Assets::DownloadError> fileErrors;
    };
    DownloadOutcome Download(int concurrency, int retryCount, double timeoutSeconds = 120);

    std::unique_ptr<GameRes::CdnServer> server;
    std::shared_ptr<AssetsTest::PrefixRemote> remote;
};

// The kill campaigns' trial count and seed: the suite's own unless the environment names others
// (TARMAC_KILL_TRIALS, TARMAC_KILL_SEED; see README.md), so that a long run can try many more
// kills and a failing seed can be run again.
int KillTrials(int suiteTrials);
uint32_t KillSeed(uint32_t suiteSeed);
// TARMAC_KILL_NEAR_COMMITS=1: the campaigns kill just after a commit they see rather than after a
// random delay alone, so more kills land in the steps around a rename, link or flush.
bool KillNearCommits();
// Returns once the folder holds a finished file (not "*.part", a temporary file of an atomic write
// or a hidden stage folder) that it did not hold on
// entry, or after `bound`; true in the first case.
bool WaitForNewFinishedFile(const std::filesystem::path& folder, std::chrono::milliseconds bound);

// `size` bytes that do not compress and differ for each seed (a fixed generator, so runs repeat).
std::string Noise(size_t size, unsigned seed);

}  // namespace GameResTest
