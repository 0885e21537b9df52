/*
 * Starts programs and servers for the tests, and builds and serves package versions. RunProcess
 * runs a program to its end, while Child keeps one running and is what Nginx is built on. The
 * fixtures stack up: GameResFixture writes the keys and builds versions into the CDN folder, and
 * ServedFixture serves that folder. A test calls Build, then Ready, which arms the faults only
 * once the manifest is loaded, then Download. The remaining functions read the settings of the
 * kill trials, watch a folder for finished files and make repeatable test bytes.
 */
#include "tests/gameres/GameResFixture.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/engine/Files.h"

// POSIX leaves this declaration to the program. It is passed on so that started programs inherit
// the environment of the tests.
extern char** environ;

namespace GameResTest {

namespace fs = std::filesystem;

namespace {

// The pointers borrow from the given strings, so those must outlive the call that uses them. The
// closing null is how posix_spawn finds the end of the list.
std::vector<char*> Argv(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// The write callback for curl. It has to return the number of bytes taken, because curl treats any
// other number as an error and stops the transfer.
size_t Append(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv) {
    AssetsTest::TempDir dir;
    // Output goes to files, not pipes: a program that prints a lot could fill a pipe and block
    // while waitpid below waits for it to end.
    const std::string out = (dir / "out").string(), err = (dir / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    auto args = Argv(argv);
    ProcessResult result;
    // posix_spawn does not search PATH, so argv[0] has to be a path to the program. On failure the
    // reason is returned in err.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        result.err = "cannot start " + argv[0];
        return result;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal is reported as shells do, 128 plus the signal: SIGKILL, which is
    // 9, gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = AssetsTest::ReadText(out);
    result.err = AssetsTest::ReadText(err);
    return result;
}

Child::Child(const std::vector<std::string>& argv, bool pipeStdout) {
    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipeStdout) {
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    auto args = Argv(argv);
    int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeStdout) {
        // The parent gives up its copy of the write end. While it stayed open, ReadLine would
        // never see the end of the output after the child has gone.
        close(fds[1]);
        out_ = fds[0];
    }
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
}

Child::~Child() {
    // A child still running is killed and then waited for, so no test leaves a process or a zombie
    // behind. After Wait the pid may belong to another process, so it is not signalled again.
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait();
    }
    if (out_ >= 0) close(out_);
}

// Reads byte by byte, so nothing after the newline is taken from the pipe. At the end of the
// output it returns what it has, so an empty string means either an empty line or the end.
std::string Child::ReadLine() {
    std::string line;
    char c;
    while (read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

void Child::Signal(int signal) {
    if (!reaped_) kill(pid_, signal);
}

// The process can be reaped only once, so the status is kept and later calls return the same code.
int Child::Wait() {
    if (!reaped_) {
        waitpid(pid_, &status_, 0);
        reaped_ = true;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

// Binding to port 0 lets the system choose a free port, and getsockname tells which. The port is
// released before the return, so another process may take it first, which is why Nginx tries
// several times.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Returns the body, or an empty string on failure, so callers cannot tell an empty answer from an
// error. With FAILONERROR a status of 400 or above counts as a failure.
std::string HttpGet(const std::string& url) {
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);  // send "/../" as written
    CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return rc == CURLE_OK ? body : "";
}

Nginx::Nginx(const std::string& root, const std::string& prefix) {
    fs::create_directories(fs::path(prefix) / "logs");
    // Up to five ports are tried. A server that neither answers nor exits within 200 polls is
    // dropped with its Child, which kills it.
    for (int attempt = 0; attempt < 5 && !child_; ++attempt) {
        port_ = FreePort();
        const std::string conf = prefix + "/nginx.conf";
        std::ofstream out(conf, std::ios::trunc);
        // With "daemon off" nginx stays the process that was started, so the pid and the signals
        // of Child reach its master. As root, the workers are told to remain root, since nginx
        // would otherwise switch them to an unprivileged user.
        out << (geteuid() == 0 ? "user root;\n" : "") << "daemon off;\nmaster_process on;\nworker_processes 2;\n"
            << "error_log " << prefix << "/logs/error.log;\npid " << prefix << "/nginx.pid;\n"
            << "events { worker_connections 1024; }\n"
            << "http {\n  access_log off;\n  sendfile on;\n  keepalive_requests 100000;\n"
            << "  client_body_temp_path " << prefix << "/body;\n  proxy_temp_path " << prefix << "/proxy;\n"
            << "  fastcgi_temp_path " << prefix << "/fastcgi;\n  uwsgi_temp_path " << prefix << "/uwsgi;\n"
            << "  scgi_temp_path " << prefix << "/scgi;\n"
            << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root << ";\n  }\n}\n";
        // Closed before the start, so that nginx reads the complete text and not what has been
        // flushed so far.
        out.close();
        auto child = std::make_unique<Child>(std::vector<std::string>{NGINX_EXE, "-p", prefix, "-c", conf}, false);
        // Ready once it answers; a port taken meanwhile makes nginx exit, and we try another.
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            if (waitpid(child->Pid(), &status, WNOHANG) == child->Pid()) break;
            CURL* curl = curl_easy_init();
            curl_easy_setopt(curl, CURLOPT_URL, BaseUrl().c_str());
            // Asks for the headers only. Without FAILONERROR any HTTP status will do, even a 403
            // or 404 for the root folder, because it shows that the server is listening.
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(curl, CURLOPT_TIMEOUT, 1L);
            CURLcode rc = curl_easy_perform(curl);
            curl_easy_cleanup(curl);
            if (rc == CURLE_OK) {
                child_ = std::move(child);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    if (!child_) throw std::runtime_error("nginx did not start (see " + prefix + "/logs/error.log)");
}

Nginx::~Nginx() {
    if (child_) {
        child_->Signal(SIGTERM);  // fast shutdown: the master stops its workers
        child_->Wait();
    }
}

void GameResFixture::SetUp() {
    PackageFixture::SetUp();
    keyFile = (temp / "keys/gameres.key").string();
    publicKeyFile = (temp / "keys/gameres.pub").string();
    AssetsTest::WriteText(keyFile, AssetsTest::TestKeys().privatePem);
    AssetsTest::WriteText(publicKeyFile, AssetsTest::TestKeys().publicPem);
    AssetsTest::WriteBuiltin(streamingAssets, "", {});  // the key only: everything from the CDN
}

GameRes::BuildResult GameResFixture::Build(const std::string& version, const AssetsTest::Files& files) {
    const fs::path dir = temp / ("assets-" + version);
    // Emptied first, so building a version again holds just the given files. The CDN folder is
    // shared, which lets several versions lie side by side.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& [path, content] : files) AssetsTest::WriteText(dir / path, content);
    GameRes::BuildOptions options;
    options.assetsDir = dir.string();
    options.cdnDir = cdn.string();
    options.version = version;
    options.privateKeyPath = keyFile;
    return GameRes::PackageBuilder::Build(options);
}

void ServedFixture::SetUp() {
    GameResFixture::SetUp();
    Serve();
}

void ServedFixture::TearDown() {
    server.reset();
    GameResFixture::TearDown();
}

void ServedFixture::Serve() {
    server.reset();  // its port is free before the next one binds
    server = std::make_unique<GameRes::CdnServer>(cdn.string());
    // Port 0 again means a free port, so the address is known only after Start and the remote has
    // to be made afterwards.
    server->Start(0);
    remote = std::make_shared<AssetsTest::PrefixRemote>(std::vector<std::string>{server->BaseUrl()});
}

void ServedFixture::Ready(const std::string& version, GameRes::CdnFaults faults,
                          const std::optional<Assets::InitializeParameters>& params) {
    // A failed ASSERT returns from this function only, and the calling test goes on after it.
    ASSERT_EQ(Await(package->InitializeAsync(params ? *params : HostParameters(remote)))->Status(),
              Assets::OperationStatus::Succeeded);
    remote->SetVersion(version);
    auto manifest = Await(package->LoadPackageManifestAsync(version, 30));
    ASSERT_EQ(manifest->Status(), Assets::OperationStatus::Succeeded) << manifest->Error();
    // Set last, so initializing and loading the manifest meet a server without faults, even when
    // the pattern would match their requests.
    server->SetFaults(std::move(faults));
}

ServedFixture::DownloadOutcome ServedFixture::Download(int concurrency, int retryCount, double timeoutSeconds) {
    auto downloader = package->CreateResourceDownloader(concurrency, retryCount);
    DownloadOutcome outcome;
    // Added before the download begins, so no error is missed. It writes into the local outcome,
    // which lives until the waiting below is over.
    downloader->AddErrorHandler([&](const Assets::DownloadError& e) { outcome.fileErrors.push_back(e); });
    downloader->BeginDownload();
    Await(downloader, timeoutSeconds);
    outcome.status = downloader->Status();
    outcome.error = downloader->Error();
    return outcome;
}

namespace {

// The environment variable `name` as a number, or `fallback` when it is unset or empty. A value
// that is not a number stops the run rather than quietly running the suite's figures.
uint64_t NumberFromEnvironment(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // strtoull reports overflow through errno alone, hence the reset above. It stops quietly at
    // the x of "12x", which the end pointer shows, and it turns "-1" into a huge number, which the
    // check for a minus sign catches.
    if (errno != 0 || *end != '\0' || text[0] == '-') throw std::invalid_argument(std::string(name) + ": not a number: " + text);
    return value;
}

// A name a commit gives: not a partial file, a temporary one or a hidden stage folder.
bool IsFinishedName(const std::string& name) {
    return !name.ends_with(".part") && !name.starts_with(".") && name.find(Engine::Files::TempMarker) == std::string::npos;
}

}  // namespace

int KillTrials(int suiteTrials) {
    const uint64_t trials = NumberFromEnvironment("TARMAC_KILL_TRIALS", static_cast<uint64_t>(suiteTrials));
    // The upper bound also keeps the cast to int below within range.
    if (trials < 1 || trials > 1000000) throw std::invalid_argument("TARMAC_KILL_TRIALS: from 1 to 1000000");
    return static_cast<int>(trials);
}

uint32_t KillSeed(uint32_t suiteSeed) {
    const uint64_t seed = NumberFromEnvironment("TARMAC_KILL_SEED", suiteSeed);
    if (seed > UINT32_MAX) throw std::invalid_argument("TARMAC_KILL_SEED: at most 4294967295");
    return static_cast<uint32_t>(seed);
}

// Off when the variable is unset, empty or 0, and on for any other number.
bool KillNearCommits() { return NumberFromEnvironment("TARMAC_KILL_NEAR_COMMITS", 0) != 0; }

// Returns true once a finished name appears that was not there at the call, or false after the
// bound. The names are compared with a first snapshot, so files committed earlier do not count. A
// folder that does not exist yet reads as empty.
bool WaitForNewFinishedFile(const std::filesystem::path& folder, std::chrono::milliseconds bound) {
    auto finished = [&folder] {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (const std::string name = entry.path().filename().string(); IsFinishedName(name)) names.insert(name);
        return names;
    };
    const auto before = finished();
    const auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
        for (const auto& name : finished())
            if (!before.count(name)) return true;
        // A short pause, so the caller learns of a new file within a fraction of a millisecond and
        // can act close to the commit.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// A linear congruential generator: the same size and seed always give the same bytes, so tests can
// make a content again instead of storing it. The unsigned arithmetic wraps around, and bits 16 to
// 23 become the byte. Seed 1 first becomes 1103527590, which gives the byte 0xC6.
std::string Noise(size_t size, unsigned seed) {
    std::string out(size, 0);
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245 + 12345;
        out[i] = static_cast<char>(seed >> 16);
    }
    return out;
}

}  // namespace GameResTest
