// The tool's progress reporter: lines at each tenth for large or slow steps away from a terminal,
// a bar redrawn in place and wiped on a terminal, and the command's own lines kept clear of it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <regex>
#include <sstream>
#include <thread>

#include "apps/gameres/detail/Progress.h"

using GameRes::detail::Progress;
using testing::HasSubstr;

namespace {

// Feeds scripted step counts to the progress reporter and compares the exact text it writes to two
// string streams, one standing for standard error and one for standard output. Lines and Terminal
// choose between plain lines and a redrawn bar, and Each and Tenths make the reports and the text
// expected for them. Some tests destroy the reporter before reading the streams, because its
// destructor may still write. The last test reports from four threads at once and checks the order
// and number of lines.
struct Report {
    const char* step;
    int64_t done, total;
};

// With the defaults only size counts: 200 items are large, 20 are not, and no test lasts the hour
// that would make a step slow. A slowStep of 0 makes a small step count as slow at once.
Progress::Settings Lines(int64_t largeStep = 100, std::chrono::milliseconds slowStep = std::chrono::hours(1)) {
    return {.terminal = false, .width = 80, .largeStep = largeStep, .slowStep = slowStep};
}

Progress::Settings Terminal(int width = 80) { return {.terminal = true, .width = width}; }

// Every report from 1 to total.
std::vector<Report> Each(const char* step, int64_t total) {
    std::vector<Report> reports;
    for (int64_t done = 1; done <= total; ++done) reports.push_back({step, done, total});
    return reports;
}

// Exact for totals divisible by ten: 200 gives "20/200 (10%)" up to "200/200 (100%)", and 20 gives
// "2/20 (10%)" first. Other totals would be rounded down and no longer match their percentage.
std::string Tenths(const char* step, int64_t total) {
    std::string text;
    for (int tenth = 1; tenth <= 10; ++tenth)
        text += std::string("gameres build: ") + step + " " + std::to_string(total * tenth / 10) + "/" +
                std::to_string(total) + " (" + std::to_string(tenth * 10) + "%)\n";
    return text;
}

}  // namespace

TEST(ProgressTest, AwayFromATerminalALargeOrSlowStepGetsALineAtEachTenth) {
    // In the late case 400 prints nothing after 500, and 1000 prints one line, not the tenths that
    // were jumped over. A new step name starts afresh, so 150/300 prints after another step's
    // 300/300. A total of 0 prints nothing even with both thresholds at 0, and 250 of 200 is
    // capped at 200/200.
    const struct {
        const char* label;
        Progress::Settings settings;
        std::vector<Report> reports;
        std::string expected;
    } cases[] = {
        {"a large step", Lines(), Each("packaging files", 200), Tenths("packaging files", 200)},
        {"a small step that is quick", Lines(), Each("packaging files", 20), ""},
        {"a small step that is slow", Lines(100, std::chrono::milliseconds(0)), Each("packaging files", 20),
         Tenths("packaging files", 20)},
        {"late counts from another thread", Lines(),
         {{"checking files", 500, 1000}, {"checking files", 400, 1000}, {"checking files", 1000, 1000}},
         "gameres build: checking files 500/1000 (50%)\ngameres build: checking files 1000/1000 (100%)\n"},
        {"a step after another", Lines(),
         {{"sending files", 300, 300}, {"reading back files", 150, 300}, {"reading back files", 300, 300}},
         "gameres build: sending files 300/300 (100%)\ngameres build: reading back files 150/300 (50%)\n"
         "gameres build: reading back files 300/300 (100%)\n"},
        {"nothing to do", Lines(0, std::chrono::milliseconds(0)), {{"checking files", 0, 0}}, ""},
        {"counts past the end", Lines(), {{"checking files", 250, 200}}, "gameres build: checking files 200/200 (100%)\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream err, out;
        {
            // The inner scope ends the reporter before the comparison, so anything its destructor
            // wrote would show up as well.
            Progress progress("gameres build", err, out, c.settings);
            for (const auto& r : c.reports) progress.Report(r.step, r.done, r.total);
        }
        EXPECT_EQ(err.str(), c.expected) << c.label;
        EXPECT_EQ(out.str(), "") << c.label;
    }
}

TEST(ProgressTest, OnATerminalABarIsRedrawnInPlaceAndWipedWhenTheStepIsComplete) {
    std::ostringstream err, out;
    Progress progress("gameres build", err, out, Terminal());
    progress.Report("packaging files", 5, 10);
    // 5 of 10 fills 15 of the 30 cells. The carriage return goes back to the start of the line and
    // the escape sequence erases what a longer earlier text left to the right; no newline, so the
    // next draw lands on the same line.
    EXPECT_EQ(err.str(), "\rgameres build: packaging files [" + std::string(15, '#') + std::string(15, ' ') +
                             "] 5/10 50%\033[K");
    err.str("");
    progress.Report("packaging files", 10, 10);
    EXPECT_EQ(err.str(), "\r\033[K") << "a complete step leaves nothing behind";
    err.str("");
    progress.Finish();
    EXPECT_EQ(err.str(), "");

    // Redrawn a few times a second at most, however often it is told.
    for (int64_t done = 1; done < 100000; ++done) progress.Report("checking files", done, 100000);
    const std::string drawn = err.str();
    const auto draws = std::count(drawn.begin(), drawn.end(), '\r');
    EXPECT_GE(draws, 1);
    EXPECT_LT(draws, 1000);
}

TEST(ProgressTest, TheBarFitsTheTerminalAndGivesWayOnANarrowOne) {
    for (const int width : {120, 80, 50, 30, 10}) {
        std::ostringstream err, out;
        Progress progress("gameres publish", err, out, Terminal(width));
        progress.Report("reading back files", 123456, 200000);
        const std::string drawn = err.str();
        ASSERT_TRUE(drawn.starts_with("\r") && drawn.ends_with("\033[K")) << width;
        // Takes off the four control characters, one carriage return in front and the three of the
        // erase sequence behind, to leave the visible text.
        const std::string line = drawn.substr(1, drawn.size() - 4);
        // Strictly less than the width, which keeps the last column free; a full line could wrap,
        // and a carriage return would then no longer reach its start.
        EXPECT_LT(line.size(), static_cast<size_t>(width)) << width << ": " << line;
        // 123456 of 200000 is 61.7 percent and shows as 61, rounded down. At 50 columns only the
        // fit is checked: name, step, counts and percentage alone take 53 characters.
        if (width >= 80) {
            EXPECT_THAT(line, HasSubstr("] 123456/200000 61%")) << width;
        }
        if (width <= 30) {
            EXPECT_EQ(line.find('['), std::string::npos) << "no room for a bar: " << line;
        }
    }
}

TEST(ProgressTest, TheCommandsOwnLinesGoToStandardOutputClearOfTheBar) {
    std::ostringstream err, out;
    Progress progress("gameres publish", err, out, Terminal());
    progress.Print("publishing GameRes version v2 (3 files) to http://127.0.0.1:1/");
    EXPECT_EQ(err.str(), "") << "no bar to clear";
    progress.Report("sending files", 1, 3);
    const std::string bar = err.str();
    // Emptied so that the last check sees only what the second Print does to the bar: wipe it,
    // then draw the very same text again.
    err.str("");
    progress.Print("content: 1 uploaded");
    EXPECT_EQ(out.str(), "publishing GameRes version v2 (3 files) to http://127.0.0.1:1/\ncontent: 1 uploaded\n");
    EXPECT_EQ(err.str(), "\r\033[K" + bar) << "wiped, then drawn again";
}

TEST(ProgressTest, AStepThatStopsShortIsLeftOnScreenWithItsLineEnded) {
    std::ostringstream err, out;
    {
        Progress progress("gameres verify", err, out, Terminal());
        progress.Report("checking files", 2, 9);
    }
    // The destructor adds the newline, so whatever the terminal shows next starts on its own line
    // below the bar. 2 of 9 is 22.2 percent, shown as 22.
    EXPECT_THAT(err.str(), testing::EndsWith("2/9 22%\033[K\n"));
}

TEST(ProgressTest, ReportsFromSeveralThreadsGiveEachTenthOnceInOrder) {
    std::ostringstream err, out;
    Progress progress("gameres build", err, out, Lines());
    const auto callback = progress.Callback();
    std::atomic<int64_t> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // fetch_add hands each number from 1 to 1000 to exactly one thread, but a thread can
            // be overtaken between taking its number and reporting it, so the counts may arrive
            // out of order.
            for (int64_t n = done.fetch_add(1) + 1; n <= 1000; n = done.fetch_add(1) + 1) callback("packaging files", n, 1000);
        });
    // All threads must have ended before the stream is read, since a string stream has no locking
    // of its own.
    for (auto& thread : threads) thread.join();
    // The threads race, so the report that crosses a tenth may carry a count a little past it
    // ("701/1000 (70%)"); each tenth still gets exactly one line, in order, with a count that
    // reached it, and the last line is the whole step.
    std::istringstream lines(err.str());
    const std::regex line(R"(gameres build: packaging files (\d+)/1000 \((\d+)%\))");
    int tenth = 0;
    int64_t previous = 0;
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, line)) << text;
        ++tenth;
        const int64_t count = std::stoll(match[1]);
        // The nth line must show n * 10 percent, which rules out a repeated, missing or swapped
        // tenth in one check.
        EXPECT_EQ(std::stoi(match[2]), tenth * 10) << text;
        EXPECT_GE(count, tenth * 100) << text;
        EXPECT_GT(count, previous) << text;
        previous = count;
    }
    EXPECT_EQ(tenth, 10) << err.str();
    EXPECT_EQ(previous, 1000) << err.str();
}
