#pragma once
// Progress: the command line's one reporter of how far a long command is (WorkProgress), on
// standard error, so that what the command prints on standard output stays parseable.
//
//   detail::Progress progress("gameres build");           // standard error and output
//   options.workProgress = progress.Callback();
//   auto result = PackageBuilder::Build(options);
//   progress.Print("built ...");                          // the command's own line, on stdout
//
// On a terminal each step is one bar redrawn in place (at most ten times a second, fitted to the
// terminal's width) and wiped once the step is complete:
//   gameres build: packaging files [##########          ] 1200/2400 50%
// Anywhere else (a pipe, a log, a CI job) a step gets a line at each tenth of the way, but only
// a step that is large (`largeStep` items or more) or slow (still running after `slowStep`), so
// small packages stay quiet:
//   gameres build: packaging files 240/2400 (10%)
// Report is safe from several threads; a count that arrives late never moves a step back. A step
// that stops short (a failure) is left on screen with its line ended, so the error that follows
// starts on a line of its own. Internal to apps/gameres.

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>

#include "apps/gameres/WorkProgress.h"

namespace GameRes::detail {

class Progress final {
public:
    struct Settings {
        bool terminal = false;  // a bar redrawn in place, else lines
        int width = 80;         // the terminal's columns
        int64_t largeStep = 100;
        std::chrono::milliseconds slowStep{2000};
    };
    // A bar when standard error is a terminal (as wide as it), lines otherwise.
    static Settings ForStandardError();

    explicit Progress(std::string command);
    Progress(std::string command, std::ostream& err, std::ostream& out, Settings settings);
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    ~Progress();

    void Report(std::string_view step, int64_t done, int64_t total);
    // One line of the command's own output, written to `out` without tearing a bar in two.
    void Print(std::string_view line);
    // Ends a bar left on screen by a step that stopped short. Called by the destructor.
    void Finish();
    // Report, for the options of an operation; valid while this reporter lives.
    WorkProgress Callback();

private:
    using Clock = std::chrono::steady_clock;
    void StartStep(std::string_view step, int64_t total);
    void ShowBar(bool complete);
    void ShowLine();
    std::string BarText() const;
    void Wipe();

    const std::string command_;
    std::ostream& err_;
    std::ostream& out_;
    const Settings settings_;
    std::mutex mutex_;  // guards everything below and the writes to both streams
    std::string step_;
    int64_t total_ = 0;
    int64_t done_ = 0;
    int tenthsShown_ = 0;
    Clock::time_point started_{};
    Clock::time_point drawnAt_{};
    bool barOnScreen_ = false;
};

}  // namespace GameRes::detail
