#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <sstream>
#include <string>

#include "apps/gameboot/RawTerminal.h"
#include "apps/gameboot/TerminalPresenter.h"

namespace {

using GameBoot::TerminalPresenter;
using GameBoot::TerminalSize;

size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

GameBoot::BootScreenModel Progress(float fill) {
    GameBoot::BootScreenModel model;
    model.progress = fill;
    model.stageText = "正在检查资源更新...";
    return model;
}

// Takes what the presenter wrote since the last call.
std::string Take(std::ostringstream& out) {
    std::string text = out.str();
    out.str("");
    return text;
}

TEST(TerminalPresenterTest, DrawsOnlyChangesAndClearsAfterAResize) {
    std::ostringstream out;
    TerminalSize size{60, 15};
    {
        TerminalPresenter presenter(out, [&] { return size; });
        presenter.Present(Progress(0.5f), {});
        std::string first = Take(out);
        EXPECT_NE(first.find(TerminalPresenter::ClearScreen), std::string::npos);  // the first frame starts clean
        EXPECT_EQ(Count(first, "\r\n"), 14u);  // 15 lines, no line feed after the last one (no scroll)

        presenter.Present(Progress(0.5f), {});
        EXPECT_EQ(Take(out), "");  // nothing changed, nothing written

        presenter.Present(Progress(0.75f), {});
        std::string moved = Take(out);
        EXPECT_EQ(moved.find(TerminalPresenter::ClearScreen), std::string::npos);  // rewritten in place
        EXPECT_TRUE(moved.starts_with(TerminalPresenter::CursorHome));

        size = {120, 40};
        presenter.Present(Progress(0.75f), {});
        std::string resized = Take(out);
        EXPECT_TRUE(resized.starts_with(std::string(TerminalPresenter::ClearScreen) + TerminalPresenter::CursorHome));
        EXPECT_EQ(Count(resized, "\r\n"), 39u);
        EXPECT_EQ(resized.find("\n\n"), std::string::npos);

        // SIGWINCH alone (the size read back the same) still redraws from a clear screen: the
        // terminal may have rewrapped what was there.
        ASSERT_EQ(::raise(SIGWINCH), 0);
        presenter.Present(Progress(0.75f), {});
        EXPECT_TRUE(Take(out).starts_with(TerminalPresenter::ClearScreen));
    }
    EXPECT_NE(Take(out).find("\x1b[?25h"), std::string::npos);  // the cursor comes back
}

struct Pty {
    int master = -1, slave = -1;
    Pty() { EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
    ~Pty() {
        ::close(master);
        ::close(slave);
    }
    termios Modes() const {
        termios modes{};
        EXPECT_EQ(::tcgetattr(slave, &modes), 0);
        return modes;
    }
};

bool Canonical(const termios& modes) { return (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO); }

TEST(RawTerminalTest, RawForItsLifeAndRestoredAfter) {
    Pty pty;
    ASSERT_TRUE(Canonical(pty.Modes()));
    {
        GameBoot::RawTerminal raw(pty.slave);
        ASSERT_TRUE(raw.Active());
        EXPECT_FALSE(pty.Modes().c_lflag & ICANON);
        EXPECT_FALSE(pty.Modes().c_lflag & ECHO);
        GameBoot::RawTerminal second(pty.slave);  // one at a time
        EXPECT_FALSE(second.Active());
    }
    EXPECT_TRUE(Canonical(pty.Modes()));
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    GameBoot::RawTerminal notATerminal(pipeEnds[0]);
    EXPECT_FALSE(notATerminal.Active());
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

// A child puts the terminal in raw mode and is killed by each signal: the modes come back, and
// the child still dies by that signal (the default action after the restore).
TEST(RawTerminalTest, SignalsRestoreTheModesAndStillEndTheProcess) {
    for (int signalNumber : GameBoot::RawTerminal::RestoredSignals) {
        Pty pty;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            GameBoot::RawTerminal raw(pty.slave);
            const char ok = raw.Active() ? 'y' : 'n';
            [[maybe_unused]] auto written = ::write(ready[1], &ok, 1);
            for (;;) ::pause();
        }
        char answer = 0;
        ASSERT_EQ(::read(ready[0], &answer, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        ASSERT_EQ(answer, 'y');
        EXPECT_FALSE(pty.Modes().c_lflag & ICANON) << strsignal(signalNumber);
        ASSERT_EQ(::kill(child, signalNumber), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << strsignal(signalNumber);
        EXPECT_TRUE(Canonical(pty.Modes())) << strsignal(signalNumber);
    }
}

}  // namespace
