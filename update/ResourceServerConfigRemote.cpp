// The remote half of ResourceServerConfig: fetching and applying the remote policy file.
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/WebRequest.h"
#include "platform/text/Utf8.h"
#include "update/ResourceServerConfig.h"
#include "update/detail/ConfigRecordReader.h"
#include "update/detail/ResourceServerConfigState.h"
#include "update/detail/FlagText.h"

namespace Game::AOT {

using detail::ConfigState;
using detail::FlagText;

Engine::Routine ResourceServerConfig::GetTextRoutine(std::string url, int timeoutSeconds,
                                                     std::function<void(std::optional<std::string>)> onResult) {
    // The request lives in this frame: when the routine is abandoned while it waits, the frame is
    // destroyed and the last reference with it, which cancels the transfer.
    auto request = Engine::WebRequest::Get(url, static_cast<double>(timeoutSeconds), {}, MaxConfigFileBytes);
    co_await request;
    std::optional<std::string> body;
    if (request->Succeeded()) {
        body = Text::Utf8::Decode(request->Text());
    } else {
        ConfigState().lastError = "请求失败 " + url + " -> " + request->Error();
    }
    request.reset();
    if (onResult) onResult(std::move(body));
}

Engine::Routine ResourceServerConfig::FetchRemoteRoutine() {
    if (!HasCdn() || !ConfigState().current->allowRemoteOverride || ConfigState().current->remoteConfigFileName.empty())
        co_return;

    // The file name comes from the launch file and becomes part of an address under the primary
    // root: it must name a file inside that root, not climb out of it or change the query.
    const std::string& fileName = ConfigState().current->remoteConfigFileName;
    if (!Engine::Paths::IsSafeRelative(fileName) || fileName.find_first_of("?#%") != std::string::npos) {
        Engine::Log::Warning("[ResourceServerConfig] 远端策略文件名不合法，跳过远端策略: " + fileName);
        co_return;
    }
    const std::string address = PrimaryCdnUrl() + "/" + fileName;
    std::optional<std::string> body;
    co_await GetTextRoutine(address, RemoteTimeout, [&body](std::optional<std::string> text) { body = std::move(text); });

    if (!body || body->empty()) {
        Engine::Log::Info("[ResourceServerConfig] 远端策略配置不可用（" + address + "），沿用包内值。");
        co_return;
    }

    std::optional<ResourceServerConfigData> remote;
    try {
        remote = detail::ReadConfigRecord(*body);
    } catch (const std::exception& e) {
        Engine::Log::Warning(std::string("[ResourceServerConfig] 远端策略配置解析失败，沿用包内值: ") + e.what());
        co_return;
    }
    if (!remote) co_return;

    // Only these four values may come from the remote file; the record is changed in place so
    // that holders of Current() see them.
    ResourceServerConfigData& current = *ConfigState().current;
    if (!remote->minAppVersion.empty()) current.minAppVersion = remote->minAppVersion;
    current.forceUpdate = remote->forceUpdate;
    if (!remote->updateNotice.empty()) current.updateNotice = remote->updateNotice;
    if (!remote->appStoreUrl.empty()) current.appStoreUrl = remote->appStoreUrl;
    ConfigState().remoteApplied = true;

    Engine::Log::Info("[ResourceServerConfig] 远端策略配置已生效。minAppVersion=" +
                      (current.minAppVersion.empty() ? std::string("(未限制)") : current.minAppVersion) +
                      " forceUpdate=" + FlagText(current.forceUpdate));
}

}  // namespace Game::AOT
