#pragma once
// The fixture of the host's end-to-end suites: the real gameres and gameboot programs, package
// versions v1 (also built in) and v2 of the sample game, and a loopback CDN (`gameres serve` in a
// child process) serving both, set up once per suite in a temporary folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ProcessMemory.h"

namespace GameBootTest {

namespace fs = std::filesystem;

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs a shell command; returns its exit code.
inline int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

// A port nothing listens on.
inline int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// `gameres serve` in a child process, on a free loopback port.
class CdnServer {
public:
    explicit CdnServer(const fs::path& folder) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::execl(GAMERES_EXE, GAMERES_EXE, "serve", folder.c_str(), "--port", "0", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        std::smatch match;
        if (std::regex_search(line, match, std::regex("([0-9]+)"))) port_ = std::stoi(match[1]);
    }
    ~CdnServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

class GameBootEndToEnd : public ::testing::Test {
protected:
    // Each suite program has its own temporary folder.
    static std::string SuiteFolderPrefix() { return std::string("tarmac-") + program_invocation_short_name + "-"; }
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / (SuiteFolderPrefix() + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        const std::string gameres = GAMERES_EXE;
        const std::string samples = SAMPLE_GAME_DIR;
        ASSERT_EQ(Shell(gameres + " keygen --out " + Quote((root_ / "keys").string()) + " >/dev/null"), 0);
        const std::string key = Quote((root_ / "keys/gameres.key").string());
        const std::string cdn = Quote((root_ / "cdn").string());
        ASSERT_EQ(Shell(gameres + " build " + Quote(samples + "/assets/v1") + " --out " + cdn + " --version v1 --key " + key + " >/dev/null"), 0);
        fs::copy(samples + "/app", root_ / "app", fs::copy_options::recursive);
        ASSERT_EQ(Shell(gameres + " install " + cdn + " --streaming-assets " + Quote((root_ / "app").string()) + " --pub " +
                      Quote((root_ / "keys/gameres.pub").string()) + " --version v1 >/dev/null"),
                  0);
        ASSERT_EQ(Shell(gameres + " build " + Quote(samples + "/assets/v2") + " --out " + cdn + " --version v2 --key " + key + " >/dev/null"), 0);
        server_ = new CdnServer(root_ / "cdn");
        ASSERT_GT(server_->Port(), 0);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        fs::remove_all(root_);
    }

    // An app folder whose launch file points at `cdnRoot`.
    static fs::path AppFor(const std::string& name, const std::string& cdnRoot) {
        fs::path app = root_ / name;
        if (!fs::exists(app)) fs::copy(root_ / "app", app, fs::copy_options::recursive);
        std::string launch = ReadFile(app / "GameConfig/ResourceServerConfig.json.in");
        launch = std::regex_replace(launch, std::regex("@CDN_ROOT@"), cdnRoot);
        std::ofstream(app / "GameConfig/ResourceServerConfig.json") << launch;
        return app;
    }
    static std::string LocalCdn() { return "http://127.0.0.1:" + std::to_string(server_->Port()); }

    struct Boot {
        int code;
        std::string log;
        std::string errors;
        uint64_t peakResidentBytes;  // the gameboot process's, over its whole run
    };
    // Frames are paced, so the frame bound is a time bound (a minute) however loaded the machine.
    // The arguments of a gameboot run on `app` with the data folder `data` (under the suite's
    // folder) and a log file; the caller adds the presenter and answers.
    static std::vector<std::string> GameBootArgs(const fs::path& app, const std::string& data) {
        return {GAMEBOOT_EXE, "--app", app.string(), "--data", (root_ / data).string(), "--log",
                (root_ / (data + ".log")).string()};
    }
    static std::string LogOf(const std::string& data) { return ReadFile(root_ / (data + ".log")); }

    // A headless run; `extra` holds further arguments separated by blanks.
    static Boot RunGameBoot(const fs::path& app, const std::string& data, const std::string& extra,
                            int maxFrames = 60000) {
        fs::path log = root_ / (data + ".log");
        fs::path err = root_ / (data + ".err");
        fs::remove(log);
        std::vector<std::string> args = GameBootArgs(app, data);
        for (std::string arg : {"--headless", "--fps", "1000", "--max-frames"}) args.push_back(arg);
        args.push_back(std::to_string(maxFrames));
        std::istringstream words(extra);
        for (std::string word; words >> word;) args.push_back(word);
        const auto run = TestSupport::RunProgram(args, err.string());
        return {run.exitCode, ReadFile(log), ReadFile(err), run.peakResidentBytes};
    }

    static inline fs::path root_;
    static inline CdnServer* server_ = nullptr;
};


}  // namespace GameBootTest
