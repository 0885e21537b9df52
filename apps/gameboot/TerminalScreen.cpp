#include "apps/gameboot/TerminalScreen.h"

#include <algorithm>
#include <cmath>

#include "apps/gameboot/DisplayWidth.h"

namespace GameBoot {
namespace {

std::string Repeat(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

std::string ProgressBar(float progress, int columns) {
    const float p = std::clamp(std::isnan(progress) ? 0.0f : progress, 0.0f, 1.0f);
    const int filled = static_cast<int>(std::lround(p * static_cast<float>(columns)));
    const int percent = static_cast<int>(std::lround(p * 100.0f));
    std::string pct = std::to_string(percent) + "%";
    return "[" + Repeat("#", filled) + Repeat("-", columns - filled) + "] " + std::string(4 - pct.size(), ' ') + pct;
}

void AddDialog(std::vector<std::string>& rows, int width, const BootScreenModel& model) {
    const int boxWidth = width - 2 - 4;  // two columns of margin each side
    const std::string margin = "  ";
    auto boxRow = [&](const std::string& text) {
        return margin + "|" + FitToWidth(text, boxWidth - 2) + "|" + margin;
    };
    const std::string edge = margin + "+" + Repeat("-", boxWidth - 2) + "+" + margin;
    rows.push_back(edge);
    rows.push_back(boxRow(" " + model.dialogTitle));
    rows.push_back(margin + "|" + Repeat("-", boxWidth - 2) + "|" + margin);
    for (auto& line : WrapToWidth(model.dialogContent, boxWidth - 4)) rows.push_back(boxRow(" " + line));
    std::string buttons = " [Enter] " + model.confirmLabel;
    if (model.cancelVisible) buttons += "    [Esc] " + model.cancelLabel;
    rows.push_back(boxRow(""));
    rows.push_back(boxRow(buttons));
    rows.push_back(edge);
}

}  // namespace

TerminalScreen::TerminalScreen(int width, int height) : width_(std::max(width, 40)), height_(std::max(height, 6)) {}

std::vector<std::string> TerminalScreen::Render(const BootScreenModel& model) const {
    const int inner = width_ - 2;
    std::vector<std::string> rows;  // inner rows, each exactly `inner` columns
    auto add = [&](const std::string& text) { rows.push_back(FitToWidth(text, inner)); };
    if (model.bootScreenVisible) {
        add(" Tarmac");
        add("");
        add(" " + ProgressBar(model.progress, inner - 8));
        for (auto& line : WrapToWidth(model.stageText, inner - 2)) add(" " + line);
        if (model.dialogVisible) {
            add("");
            std::vector<std::string> dialog;
            AddDialog(dialog, width_, model);
            for (auto& line : dialog) add(line);
        }
    } else {
        add(" LoginScene");
        add("");
        for (auto& line : model.loginLines)
            for (auto& wrapped : WrapToWidth(line, inner - 2)) add(" " + wrapped);
    }
    if (!model.notice.empty()) {
        add("");
        for (auto& line : WrapToWidth(model.notice, inner - 2)) add(" " + line);
    }

    std::vector<std::string> lines;
    lines.push_back("+" + Repeat("-", inner) + "+");
    const int body = height_ - 2;
    for (int i = 0; i < body; ++i)
        lines.push_back("|" + (i < static_cast<int>(rows.size()) ? rows[i] : std::string(inner, ' ')) + "|");
    lines.push_back("+" + Repeat("-", inner) + "+");
    return lines;
}

std::string TerminalScreen::Join(const std::vector<std::string>& lines) {
    std::string out;
    for (auto& line : lines) out += line + "\n";
    return out;
}

}  // namespace GameBoot
