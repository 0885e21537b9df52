// The hot-update launcher: supplementary metadata, the module list, the modules, the entry.
#include "hotfix/HotfixLauncher.h"

#include <array>
#include <exception>

#include "hotfix/detail/HotfixList.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/hotrt/AotMetadata.h"
#include "platform/hotrt/ModuleLoader.h"
#include "platform/hotrt/TypeRegistry.h"

namespace Game::AOT {

namespace {

// "<dir>/<name>", a relative path of the packaged files folder.
std::string PathIn(std::string_view dir, std::string_view name) {
    std::string path(dir);
    path += '/';
    path += name;
    return path;
}

}  // namespace

// Runs strictly one file at a time: each co_await finishes before the next starts, so the
// supplementary metadata has been tried before the first module. A missing metadata list costs
// only a warning, but a missing or empty module list ends the routine before any module loads.
Engine::Routine HotfixLauncher::LoadAll(ProgressCallback onProgress) {
    auto names = ResolveAotMetadataAssemblyNames();
    if (!names) {
        Engine::Log::Warning(
            "[HotfixLauncher] 未找到 AOT 泛型引用清单（AOTGenericReferences, Assembly-Primary），跳过 AOT 元数据加载。"
            "请先跑 Graft/Generate/AOTGenericReference。");
    } else {
        const size_t n = names->size();
        for (size_t i = 0; i < n; ++i) {
            co_await LoadAotMetadataFile((*names)[i], {});
            // Counts files tried, not files that worked, since a failed load is only logged. With
            // four names the fractions are 0.25, 0.5, 0.75 and 1; the module loop below starts
            // again from 1/m.
            if (onProgress) onProgress("初始化中... ", static_cast<float>(i + 1) / static_cast<float>(n));
        }
    }

    std::optional<std::vector<std::string>> list;
    // The callback writes into a local of this routine, which stays alive in the suspended frame
    // while the list is read. Two results mean nothing to load: nullopt for an unreadable or
    // zero-byte file, and an empty vector for one with only blank lines.
    co_await LoadHotfixList([&list](std::optional<std::vector<std::string>> loaded) { list = std::move(loaded); });
    if (!list || list->empty()) {
        Engine::Log::Error("[HotfixLauncher] Hotfix/hotfix_list.txt 为空或读不到，游戏不会启动。请先跑 Tools/Graft/3 同步产物。");
        co_return;
    }
    const size_t m = list->size();
    for (size_t i = 0; i < m; ++i) {
        co_await LoadHotfixDllFile((*list)[i]);
        if (onProgress) onProgress("正在初始化... ", static_cast<float>(i + 1) / static_cast<float>(m));
    }
}

// A missing type or field, a value that is no sequence, and a sequence without a non-empty string
// all give nullopt. LoadAll therefore needs one test and never divides by zero.
std::optional<std::vector<std::string>> HotfixLauncher::ResolveAotMetadataAssemblyNames() {
    auto type = HotRuntime::TypeRegistry::Find(AotGenericReferencesTypeName);
    if (!type) return std::nullopt;
    auto field = type->FindStaticField("PatchedAOTAssemblyList");
    if (!field) {
        Engine::Log::Warning("[HotfixLauncher] AOTGenericReferences, Assembly-Primary 里没有 PatchedAOTAssemblyList 字段。");
        return std::nullopt;
    }
    HotRuntime::Value value = (*field)();
    const auto* items = value.AsSequence();
    if (!items) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& item : *items)
        if (const auto* text = item.AsString(); text && !text->empty()) names.push_back(*text);
    if (names.empty()) return std::nullopt;
    return names;
}

// For the name Core this asks for AotMetadata/Core and then AotMetadata/Core.bytes. The first one
// with content settles it: if the runtime refuses that metadata, the error is logged and the
// second is not tried.
Engine::Routine HotfixLauncher::LoadAotMetadataFile(std::string assemblyName, BytesCallback onLoaded) {
    // A named local, not an initializer list, so the candidates plainly live in the frame.
    const std::array<std::string, 2> candidates{assemblyName, assemblyName + ".bytes"};
    for (const std::string& candidate : candidates) {
        std::optional<Bytes> bytes;
        co_await PackagedFileReader::ReadPackagedFileBytes(PathIn(AotMetadataDir, candidate),
                                                           [&bytes](std::optional<Bytes> read) { bytes = std::move(read); });
        if (!bytes || bytes->empty()) continue;
        auto code = HotRuntime::AotMetadata::LoadMetadataForAOTAssembly(*bytes, HotRuntime::HomologousImageMode::SuperSet);
        if (code != HotRuntime::LoadImageErrorCode::OK) {
            Engine::Log::Error("[HotfixLauncher] AOT 补充元数据加载失败: " + candidate + " -> " +
                               std::string(HotRuntime::ToString(code)));
        } else {
            Engine::Log::Info("[HotfixLauncher] AOT 补充元数据已加载: " + candidate);
        }
        // Handed on even when the runtime refused the metadata, so bytes here mean found, not
        // accepted. The move comes last because the load above still reads them.
        if (onLoaded) onLoaded(std::move(bytes));
        co_return;
    }
    Engine::Log::Error("[HotfixLauncher] AOT 元数据缺失于 PackagedFiles/AotMetadata：" + assemblyName +
                       "。热更代码用到该程序集的泛型时会以 MissingCodeFault 崩在运行时。");
    if (onLoaded) onLoaded(std::nullopt);
}

Engine::Routine HotfixLauncher::LoadHotfixList(std::function<void(std::optional<std::vector<std::string>>)> onLoaded) {
    std::optional<Bytes> bytes;
    co_await PackagedFileReader::ReadPackagedFileBytes(PathIn(HotfixDir, HotfixListFileName),
                                                       [&bytes](std::optional<Bytes> read) { bytes = std::move(read); });
    if (!bytes || bytes->empty()) {
        if (onLoaded) onLoaded(std::nullopt);
        co_return;
    }
    // The view only borrows the bytes; the names come back as strings of their own, so they can
    // outlive this frame.
    auto names = detail::ParseHotfixList(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (onLoaded) onLoaded(std::move(names));
}

Engine::Routine HotfixLauncher::LoadHotfixDllFile(std::string fileName) {
    PackagedFileReader::Module module;
    // A listed name that is absolute or climbs out of "Hotfix/" is never read from anywhere.
    if (!detail::IsRefusedModuleName(fileName)) {
        co_await PackagedFileReader::ReadPackagedModule(
            PathIn(HotfixDir, fileName), [&module](PackagedFileReader::Module read) { module = std::move(read); });
    }
    // Zero stands for a refused name, an empty file and a read that gave neither file nor bytes.
    // The size is taken now because the file is moved away below and the log line still needs it.
    const std::uint64_t size = module.file ? module.file->Size() : module.bytes ? module.bytes->size() : 0;
    if (size == 0) {
        Engine::Log::Error("[HotfixLauncher] 热更 DLL 读取失败: " + fileName);
        co_return;
    }
    // A module that fails with a standard exception is logged here, so LoadAll goes on to the next
    // listed one.
    try {
        // The checked file itself when there is one (no copy, nothing to swap it meanwhile).
        if (module.file) HotRuntime::ModuleLoader::LoadFromFile(std::move(*module.file));
        else HotRuntime::ModuleLoader::LoadFromBytes(*module.bytes);
        Engine::Log::Info("[HotfixLauncher] 热更程序集已加载: " + fileName + " (" + std::to_string(size) + " bytes)");
    } catch (const std::exception& e) {
        Engine::Log::Error("[HotfixLauncher] 热更程序集加载失败: " + fileName + " -> " + Engine::ErrorText(e));
    }
}

std::shared_ptr<IGameEntry> HotfixLauncher::CreateEntry() {
    auto type = HotRuntime::TypeRegistry::Find(EntryTypeName);
    if (!type) {
        Engine::Log::Error(
            "[HotfixLauncher] 找不到热更入口 Game.Hotfix.HotfixEntry, Game.Hotfix，游戏不会启动。热更 DLL 未加载或类型名不匹配。");
        return nullptr;
    }
    // The constructor's exception is not caught here: it reaches the caller.
    auto instance = std::dynamic_pointer_cast<IGameEntry>(type->CreateInstance());
    if (!instance) {
        Engine::Log::Error("[HotfixLauncher] Game.Hotfix.HotfixEntry, Game.Hotfix 未实现 Game.AOT.IGameEntry。");
        return nullptr;
    }
    // Reached only on success, so a failed call leaves the earlier entry held and HasEntry still
    // true. This shared reference keeps the object alive after the caller lets go of its own.
    entry = instance;
    return instance;
}

bool HotfixLauncher::HasEntry() { return entry != nullptr; }

}  // namespace Game::AOT
