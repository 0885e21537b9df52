// The host in a real terminal: gameboot runs on a pseudo-terminal, boots to the update prompt
// against the loopback CDN, and is stopped there by a signal (Ctrl-C typed on the terminal, or a
// signal sent to it); the terminal must come back in the modes it had.

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <chrono>
#include <thread>

#include "tests/gameboot/GameBootFixture.h"

namespace {

using namespace GameBootTest;

// gameboot on a pseudo-terminal of its own (as its controlling terminal, like a shell's job).
class TerminalRun {
public:
    explicit TerminalRun(const std::vector<std::string>& args) {
        winsize size{};
        size.ws_col = 100;
        size.ws_row = 30;
        if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
        ::tcgetattr(slave_, &before_);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            ::ioctl(slave_, TIOCSCTTY, 0);
            for (int fd : {0, 1, 2}) ::dup2(slave_, fd);
            ::close(master_);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~TerminalRun() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(master_);
        ::close(slave_);
    }
    // Reads the screen until `text` has been drawn, at most `seconds`.
    bool WaitFor(const std::string& text, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{master_, POLLIN, 0};
            if (::poll(&ready, 1, 100) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n > 0) screen_.append(buffer, static_cast<size_t>(n));
            }
            if (screen_.find(text) != std::string::npos) return true;
        }
        return false;
    }
    void Type(const std::string& keys) { ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
    void Signal(int signalNumber) { ASSERT_EQ(::kill(pid_, signalNumber), 0); }
    // Waits for the end; the wait status.
    int Wait() {
        int status = 0;
        // Drain the terminal meanwhile, so a full buffer cannot block the program's last writes.
        while (::waitpid(pid_, &status, WNOHANG) == 0) WaitFor("\x01never", 1);
        exited_ = true;
        return status;
    }
    termios Modes() const {
        termios modes{};
        ::tcgetattr(slave_, &modes);
        return modes;
    }
    const termios& Before() const { return before_; }
    const std::string& Screen() const { return screen_; }

private:
    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    termios before_{};
    std::string screen_;
};

bool SameModes(const termios& a, const termios& b) {
    return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
           a.c_cc[VTIME] == b.c_cc[VTIME];
}

class TerminalHost : public GameBootEndToEnd {};

TEST_F(TerminalHost, SignalsMidBootRestoreTheTerminal) {
    struct Case {
        const char* label;
        const char* typed;  // typed on the terminal, or nothing: the signal is sent
        int signalNumber;
    };
    const Case cases[] = {
        {"Ctrl-C", "\x03", SIGINT},
        {"SIGTERM", nullptr, SIGTERM},
        {"SIGHUP", nullptr, SIGHUP},
    };
    auto app = AppFor("app-local", LocalCdn());
    int run = 0;
    for (auto& c : cases) {
        TerminalRun terminal(GameBootArgs(app, "data-signal-" + std::to_string(run++)));
        ASSERT_TRUE(terminal.WaitFor("资源更新", 120)) << c.label << "\n" << terminal.Screen();
        // Mid-boot, on the update prompt: the keyboard is in raw mode now.
        EXPECT_FALSE(terminal.Modes().c_lflag & ICANON) << c.label;
        EXPECT_NE(terminal.Screen().find("[q] 退出游戏"), std::string::npos) << c.label;
        if (c.typed) terminal.Type(c.typed);
        else terminal.Signal(c.signalNumber);
        const int status = terminal.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signalNumber) << c.label << " status " << status;
        EXPECT_TRUE(SameModes(terminal.Modes(), terminal.Before())) << c.label;
        EXPECT_TRUE(terminal.Modes().c_lflag & ECHO) << c.label;
        EXPECT_NE(terminal.Screen().find("\x1b[?25h"), std::string::npos) << c.label << ": the cursor is shown again";
    }
}

// On the one-button retry dialog Esc does nothing; q quits with its own line.
TEST_F(TerminalHost, EscOnTheRetryDialogWaitsAndQQuits) {
    auto app = AppFor("app-down", "http://127.0.0.1:" + std::to_string(ClosedPort()));
    TerminalRun terminal(GameBootArgs(app, "data-retry"));
    ASSERT_TRUE(terminal.WaitFor("[Enter] 重试", 120)) << terminal.Screen();
    EXPECT_EQ(terminal.Screen().find("[Esc]"), std::string::npos);
    terminal.Type("\x1b");
    EXPECT_FALSE(terminal.WaitFor("未取得重试确认", 2)) << "Esc pressed the hidden button";
    terminal.Type("q");
    const int status = terminal.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    const std::string log = LogOf("data-retry");
    EXPECT_NE(log.find("info [gameboot] 玩家按 q 退出。"), std::string::npos) << log;
    EXPECT_EQ(log.find("未取得重试确认"), std::string::npos) << log;
    EXPECT_TRUE(SameModes(terminal.Modes(), terminal.Before()));
}

}  // namespace
