/*
 * Shows progress on the error stream, as one redrawn bar on a terminal and as occasional lines
 * elsewhere. Report drops stale news, starts a new step when the name or total changes, then
 * draws. The public calls that touch this state take the mutex, and the private helpers rely on it
 * being held; a helper that locked it again would deadlock.
 */
#include "apps/gameres/detail/Progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

namespace GameRes::detail {

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kWidestBar = 30;
constexpr int kNarrowestBar = 5;
constexpr const char* kClearToEnd = "\033[K";

}  // namespace

Progress::Settings Progress::ForStandardError() {
    Settings settings;
    settings.terminal = ::isatty(STDERR_FILENO) == 1;
    winsize size{};
    if (settings.terminal && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        settings.width = size.ws_col;
    return settings;
}

Progress::Progress(std::string command) : Progress(std::move(command), std::cerr, std::cout, ForStandardError()) {}

Progress::Progress(std::string command, std::ostream& err, std::ostream& out, Settings settings)
    : command_(std::move(command)), err_(err), out_(out), settings_(settings) {}

Progress::~Progress() { Finish(); }

void Progress::Report(std::string_view step, int64_t done, int64_t total) {
    // This also protects the divisions by `total_` further down.
    if (total <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (step != step_ || total != total_) {
        StartStep(step, total);
    } else if (done <= done_) {
        return;  // late news from another thread, or nothing new
    }
    // Clamping keeps the percentage within 100 and the filled part within the bar, whose padding
    // length would otherwise go negative.
    done_ = std::clamp<int64_t>(done, 0, total_);
    if (settings_.terminal) {
        ShowBar(done_ == total_);
    } else {
        ShowLine();
    }
}

void Progress::Print(std::string_view line) {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool bar = barOnScreen_;
    // The bar is wiped before the line is written and redrawn after it is flushed, because both
    // streams may show on the same terminal.
    Wipe();
    out_ << line << '\n' << std::flush;
    if (bar) {
        err_ << '\r' << BarText() << kClearToEnd << std::flush;
        barOnScreen_ = true;
    }
}

void Progress::Finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!barOnScreen_) return;
    // The newline leaves an unfinished step's last bar visible and puts later output on a fresh
    // line.
    err_ << '\n' << std::flush;
    barOnScreen_ = false;
}

WorkProgress Progress::Callback() {
    // The callback holds a plain pointer to this object, so the Progress must outlive every copy
    // of it.
    return [this](std::string_view step, int64_t done, int64_t total) { Report(step, done, total); };
}

void Progress::StartStep(std::string_view step, int64_t total) {
    Wipe();
    step_ = std::string(step);
    total_ = total;
    done_ = 0;
    tenthsShown_ = 0;
    started_ = Clock::now();
}

void Progress::ShowBar(bool complete) {
    // A complete step leaves nothing behind: the command's summary says what was done.
    if (complete) {
        Wipe();
        return;
    }
    const auto now = Clock::now();
    // The first bar of a step appears at once, since StartStep has wiped the old one; only redraws
    // are throttled.
    if (barOnScreen_ && now - drawnAt_ < kRedrawEvery) return;
    err_ << '\r' << BarText() << kClearToEnd << std::flush;
    barOnScreen_ = true;
    drawnAt_ = now;
}

void Progress::ShowLine() {
    // Whole tenths limit a step to ten lines: 37 of 120 is tenth 3, and the next line can come at
    // 48.
    const int tenths = static_cast<int>(done_ * 10 / total_);
    if (tenths <= tenthsShown_) return;
    // Recorded even if the line is then held back, so a step that turns out slow starts printing
    // at its next tenth.
    tenthsShown_ = tenths;
    if (total_ < settings_.largeStep && Clock::now() - started_ < settings_.slowStep) return;
    err_ << command_ << ": " << step_ << ' ' << done_ << '/' << total_ << " (" << done_ * 100 / total_ << "%)\n"
         << std::flush;
}

// "<command>: <step> [####    ] done/total percent%", in one line less than the width (a line as
// wide as the terminal would wrap, and \r would then redraw only its second half).
std::string Progress::BarText() const {
    const std::string prefix = command_ + ": " + step_;
    const std::string counts = ' ' + std::to_string(done_) + '/' + std::to_string(total_) + ' ' +
                               std::to_string(done_ * 100 / total_) + '%';
    // The 1 is the spare last column and the 3 are " [" and "]". At width 80 with 44 characters of
    // text, 32 columns remain and the bar takes its maximum of 30.
    const int room = settings_.width - 1 - static_cast<int>(prefix.size() + counts.size()) - 3;
    const int barWidth = std::min(kWidestBar, room);
    if (barWidth < kNarrowestBar) return (prefix + counts).substr(0, static_cast<size_t>(std::max(settings_.width - 1, 0)));
    // Rounded down, so the bar is full only when the step is: 5 of 20 on a 30-wide bar fills 7.
    const int filled = static_cast<int>(done_ * barWidth / total_);
    return prefix + " [" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(barWidth - filled), ' ') + ']' + counts;
}

void Progress::Wipe() {
    if (!barOnScreen_) return;
    err_ << '\r' << kClearToEnd << std::flush;
    barOnScreen_ = false;
}

}  // namespace GameRes::detail
