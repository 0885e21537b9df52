/*
 * Lays the boot or login screen out as text rows for a given terminal size. Render tries the
 * framed layout first; an empty result means it does not fit, and the compact layout then drops
 * lines by priority. Both finish in AppendTail, which fills the remaining height with log lines
 * and blanks, so a render returns exactly `height_` lines. The helpers build unfitted rows, and
 * FitToWidth brings them to the final width.
 */
#include "apps/gameboot/TerminalScreen.h"

#include <algorithm>
#include <cmath>

#include "apps/gameboot/DisplayWidth.h"
#include "apps/gameboot/HostTexts.h"

namespace GameBoot {
namespace {

// A zero or negative count gives an empty string; narrow terminals produce such counts, because
// the framed rows are built before the width is checked.
std::string Repeat(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

// "[####----]  50%": `columns` cells between the brackets, then the percentage in four columns.
std::string ProgressBar(float progress, int columns) {
    // The whole bar is `columns` + 7 wide: two brackets, a space and four cells of percentage.
    // Callers subtract from their width accordingly, which can go below zero on a tiny terminal.
    columns = std::max(columns, 0);
    // NaN is replaced first because clamp would pass it through. With p within 0 to 1 the
    // percentage has at most four characters ("100%"), so the padding count 4 - size cannot
    // underflow.
    const float p = std::clamp(std::isnan(progress) ? 0.0f : progress, 0.0f, 1.0f);
    const int filled = static_cast<int>(std::lround(p * static_cast<float>(columns)));
    const int percent = static_cast<int>(std::lround(p * 100.0f));
    std::string pct = std::to_string(percent) + "%";
    return "[" + Repeat("#", filled) + Repeat("-", columns - filled) + "] " + std::string(4 - pct.size(), ' ') + pct;
}

std::string ButtonsLine(const BootScreenModel& model) {
    std::string buttons = "[Enter] " + model.confirmLabel;
    if (model.cancelVisible) buttons += "    [Esc] " + model.cancelLabel;
    return buttons;
}

std::string QuitHint(const HostStatus& status) { return status.finished ? "[Enter] 或 [q] 退出" : "[q] 退出游戏"; }

void AddWrapped(std::vector<std::string>& rows, const std::string& text, int width, const std::string& indent) {
    // The width is raised to 1 because `inner` - 2 reaches zero at a terminal width of 4 and is
    // negative below that.
    for (auto& line : WrapToWidth(text, std::max(width, 1))) rows.push_back(indent + line);
}

void AddDialogBox(std::vector<std::string>& rows, int inner, const BootScreenModel& model) {
    // At a terminal width of 80, `inner` is 78 and the box 74: 72 columns between the bars, and
    // content wrapped at 70, which leaves a blank column on each side of the text.
    const int boxWidth = inner - 4;  // two columns of margin each side
    const std::string margin = "  ";
    auto boxRow = [&](const std::string& text) { return margin + "|" + FitToWidth(text, boxWidth - 2) + "|"; };
    const std::string edge = margin + "+" + Repeat("-", boxWidth - 2) + "+";
    rows.push_back(edge);
    rows.push_back(boxRow(" " + model.dialogTitle));
    rows.push_back(margin + "|" + Repeat("-", boxWidth - 2) + "|");
    for (auto& line : WrapToWidth(model.dialogContent, boxWidth - 4)) rows.push_back(boxRow(" " + line));
    rows.push_back(boxRow(""));
    rows.push_back(boxRow(" " + ButtonsLine(model)));
    rows.push_back(edge);
}

// The rows inside the frame, each at most `inner` columns once fitted.
std::vector<std::string> FramedRows(const BootScreenModel& model, const HostStatus& status, int inner) {
    // The number of rows decides whether the framed layout fits, so the optional ones are added
    // only when they have text.
    std::vector<std::string> rows;
    if (model.bootScreenVisible) {
        rows.push_back(" Tarmac");
        if (auto package = PackageLine(status); !package.empty()) rows.push_back(" " + package);
        rows.push_back("");
        rows.push_back(" " + ProgressBar(model.progress, inner - 8));
        AddWrapped(rows, model.stageText, inner - 2, " ");
        if (!status.downloadLine.empty()) rows.push_back(" " + status.downloadLine);
        if (model.dialogVisible) {
            rows.push_back("");
            AddDialogBox(rows, inner, model);
        }
    } else {
        rows.push_back(" LoginScene");
        rows.push_back("");
        for (auto& line : model.loginLines) AddWrapped(rows, line, inner - 2, " ");
    }
    if (!status.notice.empty()) {
        rows.push_back("");
        AddWrapped(rows, status.notice, inner - 2, " ");
    }
    return rows;
}

// A compact line and how much it is needed: 0 always kept, higher numbers dropped first.
struct CompactLine {
    std::string text;
    int priority;
};

std::vector<CompactLine> CompactLines(const BootScreenModel& model, const HostStatus& status, int width) {
    std::vector<CompactLine> lines;
    // The first piece of a wrapped text can be given a lower number than the rest, so a shortened
    // screen keeps its beginning longest.
    auto wrapped = [&](const std::string& text, int first, int rest) {
        bool isFirst = true;
        for (auto& line : WrapToWidth(text, width)) {
            lines.push_back({line, isFirst ? first : rest});
            isFirst = false;
        }
    };
    if (auto package = PackageLine(status); !package.empty()) lines.push_back({package, 4});
    if (model.bootScreenVisible) {
        // The bar adds 7 columns of its own, so width - 7 makes it fill the line exactly.
        lines.push_back({ProgressBar(model.progress, width - 7), 0});
        wrapped(model.stageText, 1, 3);
        if (!status.downloadLine.empty()) lines.push_back({status.downloadLine, 2});
        if (model.dialogVisible) {
            lines.push_back({"【" + model.dialogTitle + "】", 0});
            wrapped(model.dialogContent, 2, 2);
            lines.push_back({ButtonsLine(model), 0});
        }
    } else {
        lines.push_back({"LoginScene", 1});
        for (auto& text : model.loginLines) wrapped(text, 1, 2);
    }
    if (!status.notice.empty()) wrapped(status.notice, 2, 3);
    // Kept by priority, but last in the list, so it is the first to go when DropToHeight has to
    // cut needed lines.
    lines.push_back({QuitHint(status), 0});
    return lines;
}

// Drops the last of the least needed lines until `height` remain (or only needed ones do).
void DropToHeight(std::vector<CompactLine>& lines, int height) {
    // Each pass removes one line. The >= picks the last among equals, so a long dialog text of
    // priority 2 loses its end before its start. Priorities 4, 0, 1, 3, 2, 0 at height 4 lose the
    // 4, then the 3.
    while (static_cast<int>(lines.size()) > height) {
        auto least = lines.end();
        for (auto it = lines.begin(); it != lines.end(); ++it)
            if (least == lines.end() || it->priority >= least->priority) least = it;
        if (least->priority == 0) break;
        lines.erase(least);
    }
    // Reached with too many lines only when all that remain have priority 0. With a dialog at
    // height 2, the bar and the title stay, and the buttons and the quit hint are cut.
    if (static_cast<int>(lines.size()) > height) lines.resize(static_cast<size_t>(height));
}

}  // namespace

TerminalScreen::TerminalScreen(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {}

std::vector<std::string> TerminalScreen::Render(const BootScreenModel& model, const HostStatus& status) const {
    auto lines = RenderFramed(model, status);
    if (lines.empty()) lines = RenderCompact(model, status);
    return lines;
}

std::vector<std::string> TerminalScreen::RenderFramed(const BootScreenModel& model, const HostStatus& status) const {
    const int inner = width_ - 2;
    const auto rows = FramedRows(model, status, inner);
    const int boxMin = static_cast<int>(rows.size()) + 2;
    // `boxMin` is the rows plus two borders, and one more line is needed for the quit hint: 8 rows
    // need a height of at least 11.
    if (width_ < MinFramedWidth || boxMin + 1 > height_) return {};
    // The tail's rows are kept free even before there are log lines, so the frame does not jump.
    const int tailRows = std::min(TailRows, height_ - 1 - boxMin);
    // Never less than the number of rows, because the tail is capped at what the box leaves over.
    // With 8 rows at height 11 the tail gets 0 lines and the body 8.
    const int body = height_ - 1 - tailRows - 2;

    std::vector<std::string> lines;
    lines.push_back("+" + Repeat("-", inner) + "+");
    for (int i = 0; i < body; ++i)
        lines.push_back("|" + FitToWidth(i < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(i)] : "", inner) + "|");
    lines.push_back("+" + Repeat("-", inner) + "+");
    lines.push_back(FitToWidth(" " + QuitHint(status), width_));
    AppendTail(lines, status);
    return lines;
}

std::vector<std::string> TerminalScreen::RenderCompact(const BootScreenModel& model, const HostStatus& status) const {
    auto compact = CompactLines(model, status, width_);
    DropToHeight(compact, height_);
    std::vector<std::string> lines;
    for (auto& line : compact) lines.push_back(FitToWidth(line.text, width_));
    AppendTail(lines, status);
    return lines;
}

// Fills the lines left below with the newest log lines, then with blank lines.
void TerminalScreen::AppendTail(std::vector<std::string>& lines, const HostStatus& status) const {
    // Taking the smaller value first keeps the unsigned subtraction from wrapping around.
    const size_t free = static_cast<size_t>(height_) - std::min(lines.size(), static_cast<size_t>(height_));
    const size_t shown = std::min(free, status.logTail.size());
    // Starts so that the newest lines are shown, oldest of them first: with 10 log lines and 3
    // free, indexes 7 to 9. With 2 log lines and 5 free, both are shown and 3 blanks follow.
    for (size_t i = status.logTail.size() - shown; i < status.logTail.size(); ++i)
        lines.push_back(FitToWidth(status.logTail[i], width_));
    while (static_cast<int>(lines.size()) < height_) lines.push_back(std::string(static_cast<size_t>(width_), ' '));
}

std::string TerminalScreen::Join(const std::vector<std::string>& lines) {
    std::string out;
    // Ends the last line with a line feed too, unlike the frame TerminalPresenter writes, which
    // would scroll.
    for (auto& line : lines) out += line + "\n";
    return out;
}

}  // namespace GameBoot
