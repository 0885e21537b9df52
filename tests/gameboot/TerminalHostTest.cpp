// The host in a real terminal: gameboot runs on a pseudo-terminal, boots to the update prompt
// against the loopback CDN, and is stopped there by a signal (Ctrl-C typed on the terminal, or a
// signal sent to it); the terminal must come back in the modes it had.

#include "tests/gameboot/GameBootFixture.h"
#include "tests/gameboot/TerminalRun.h"

namespace {

using namespace GameBootTest;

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
