#pragma once
// The boot screens the host's tests and benchmarks draw: the widget state of each stage as the
// boot and the update flow leave it, with their texts.

#include <string>

#include "apps/gameboot/BootScreenModel.h"

namespace GameBootTest {

inline GameBoot::BootScreenModel UpdatePrompt() {
    GameBoot::BootScreenModel model;
    model.progress = 0.42f;
    model.stageText = "正在检查资源更新...";
    model.dialogVisible = true;
    model.dialogTitle = "资源更新";
    model.dialogContent = "检测到新版本 v2\n更新内容 3 项，约 2.0 MB。\n是否现在下载更新？";
    model.confirmLabel = "立即更新";
    model.cancelLabel = "退出";
    model.cancelVisible = true;
    return model;
}

inline GameBoot::BootScreenModel RetryDialog() {
    GameBoot::BootScreenModel model;
    model.stageText = "正在检查资源更新...";
    model.dialogVisible = true;
    model.dialogTitle = "资源更新失败";
    model.dialogContent = "资源更新失败，请检查网络连接后重试。\n\n\n\n（重试 1/3）";
    model.confirmLabel = "重试";
    return model;
}

inline GameBoot::BootScreenModel Downloading(float fill = 0.6f) {
    GameBoot::BootScreenModel model;
    model.progress = fill;
    model.stageText = "正在下载资源 60%（2/3 项，1.2 MB / 2.0 MB）";
    return model;
}

inline GameBoot::BootScreenModel LoginScreen() {
    GameBoot::BootScreenModel model;
    model.bootScreenVisible = false;
    model.loginLines = {"塔马克示例  v2", "欢迎回来，u-1001！", "资源包公告：版本 2 已更新", "[ 进入游戏 ]"};
    return model;
}

// The package line of a boot against a loopback CDN, with an optional download line.
inline GameBoot::HostStatus PackageStatus(const std::string& downloadLine = "") {
    GameBoot::HostStatus status;
    status.packageVersion = "v2";
    status.cdnRoot = "http://127.0.0.1:8080";
    status.downloadLine = downloadLine;
    return status;
}

}  // namespace GameBootTest
