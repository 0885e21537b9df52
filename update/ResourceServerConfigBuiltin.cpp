// The built-in half of ResourceServerConfig: reading the launch file from the packaged files.
#include "platform/engine/Log.h"
#include "update/PackagedFileReader.h"
#include "update/ResourceServerConfig.h"
#include "update/detail/ConfigRecordReader.h"
#include "update/detail/ResourceServerConfigState.h"
#include "update/detail/FlagText.h"

namespace Game::AOT {

using detail::ConfigState;
using detail::FlagText;

// Publishes a record only after reading, parsing and cleaning have all succeeded; each earlier
// exit leaves the previous record and builtinLoaded as they were.
Engine::Routine ResourceServerConfig::LoadBuiltinRoutine() {
    std::optional<PackagedFileReader::Bytes> bytes;
    co_await PackagedFileReader::ReadPackagedFileBytes(
        std::string(BuiltinConfigPath), [&bytes](std::optional<PackagedFileReader::Bytes> read) { bytes = std::move(read); },
        MaxConfigFileBytes);
    // A missing, oversized or empty file ends here with a warning, and LastError is not touched.
    if (!bytes || bytes->empty()) {
        Engine::Log::Warning(
            "[ResourceServerConfig] 包内配置读取失败（GameConfig/ResourceServerConfig.json），按单机模式处理（不做资源更新）。");
        co_return;
    }

    std::optional<ResourceServerConfigData> record;
    try {
        // The view points into `bytes`, which must stay alive until the parse returns.
        record = detail::ReadConfigRecord(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    } catch (const std::exception& e) {
        ConfigState().lastError = std::string("包内配置解析失败: ") + e.what();
        Engine::Log::Warning("[ResourceServerConfig] " + ConfigState().lastError);
        co_return;
    }
    if (!record) co_return;

    // Cleaning must precede publishing: HasCdn looks only at the first root, so a list of " " and
    // "cdn/" has to become just "cdn" first.
    Normalize(*record);
    ConfigState().current = std::make_shared<ResourceServerConfigData>(std::move(*record));
    ConfigState().builtinLoaded = true;

    // `record` has been moved from, so the log reads the published object.
    const auto& current = *ConfigState().current;
    Engine::Log::Info(std::string("[ResourceServerConfig] 包内配置已加载。cdn=") +
                      (HasCdn() ? PrimaryCdnUrl() : std::string("(未配置)")) + " minAppVersion=" +
                      (current.minAppVersion.empty() ? std::string("(未限制)") : current.minAppVersion) +
                      " forceUpdate=" + FlagText(current.forceUpdate) + " 包体=" +
                      (current.emptyPackage ? "空包(资源全在 CDN)" : "整包(内置资源)"));
    // This contradiction is only logged; the record stays published and builtinLoaded stays true.
    if (IsBrokenEmptyPackage())
        Engine::Log::Error(
            "[ResourceServerConfig] 包体形态与 CDN 配置矛盾：空包却未配 CDN，包内没有可加载的资源，启动必然失败。请重新出包（或在环境里补上 CDN 地址）。");
}

}  // namespace Game::AOT
