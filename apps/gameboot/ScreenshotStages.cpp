/*
 * Turns the stream of per-frame screen models into one-off screenshot requests. Next compares each
 * model with the state kept from the previous call and asks for a shot on a change, so it has to
 * see the frames in order. Take numbers the shots with one running counter across all stages.
 */
#include "apps/gameboot/ScreenshotStages.h"

#include "apps/gameboot/DownloadMeter.h"

namespace GameBoot {

void ScreenshotStages::Take(std::vector<Shot>& shots, const std::string& stage, bool previousFrame) {
    ++taken_;
    shots.push_back({stage, (taken_ < 10 ? "0" : "") + std::to_string(taken_) + "-" + stage + ".png", previousFrame});
}

std::vector<ScreenshotStages::Shot> ScreenshotStages::Next(const BootScreenModel& model) {
    std::vector<Shot> shots;
    const bool downloading = model.bootScreenVisible && DownloadMeter::TotalBytes(model.stageText).has_value();
    if (downloading_ && !downloading && !downloadLastTaken_) Take(shots, "download-last", true);
    // A download first seen with a full bar passes this test and the next in one call, giving for
    // example "01-download-first.png" and "02-download-last.png".
    if (downloading && !downloading_) {
        Take(shots, "download-first", false);
        downloadLastTaken_ = false;
    }
    if (downloading && model.progress >= 1.0f && !downloadLastTaken_) {
        Take(shots, "download-last", false);
        downloadLastTaken_ = true;
    }
    downloading_ = downloading;

    const bool dialog = model.bootScreenVisible && model.dialogVisible;
    // The line break keeps an open dialog with empty texts distinct from no dialog. Closing a
    // dialog for a frame resets this to "", so the same question is taken again when it returns.
    const std::string shown = dialog ? model.dialogTitle + "\n" + model.dialogContent : "";
    if (dialog && shown != dialog_) Take(shots, model.dialogTitle == "资源更新" ? "update-prompt" : "dialog", false);
    dialog_ = shown;

    const bool login = !model.bootScreenVisible && !model.loginLines.empty();
    if (login && !login_) Take(shots, "login", false);
    login_ = login;
    return shots;
}

}  // namespace GameBoot
