#pragma once
// TerminalRun: gameboot on a pseudo-terminal of its own, for the host tests that read what the
// terminal presenter draws and type keys at it. The destructor kills a run still going.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace GameBootTest {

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

}  // namespace GameBootTest
