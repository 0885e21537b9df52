// The packaged file reader: provider slots first, packaged files folder second.
#include "update/PackagedFileReader.h"

#include <exception>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "update/detail/PackagedFileFetch.h"

namespace Game::AOT {

namespace {

std::uint64_t SizeOf(const PackagedFileReader::Bytes& bytes) { return bytes.size(); }
std::uint64_t SizeOf(const HotRuntime::ModuleFile& file) { return file.Size(); }

// Asks a provider slot for `relativePath`, guarded: a throw is logged and counts as no answer, and
// so does an empty answer or one larger than `maxBytes` (with a warning).
template <typename Provider>
auto AskProvider(const Provider& provider, const std::string& relativePath, std::uint64_t maxBytes)
    -> decltype(provider(relativePath)) {
    decltype(provider(relativePath)) answer;
    if (!provider) return answer;
    try {
        answer = provider(relativePath);
    } catch (const std::exception& e) {
        Engine::Log::Warning("[HotfixLauncher] 注入的字节来源抛异常，回落包内：" + relativePath + " -> " + e.what());
        answer.reset();
    } catch (...) {
        Engine::Log::Warning("[HotfixLauncher] 注入的字节来源抛异常，回落包内：" + relativePath + " -> unknown error");
        answer.reset();
    }
    if (answer && SizeOf(*answer) > maxBytes) {
        Engine::Log::Warning("[HotfixLauncher] 注入的字节来源给出的 " + relativePath + " 超过 " + std::to_string(maxBytes) +
                             " 字节上限，回落包内。");
        answer.reset();
    }
    if (answer && SizeOf(*answer) == 0) answer.reset();
    return answer;
}

}  // namespace

Engine::Routine PackagedFileReader::ReadPackagedFileBytes(std::string relativePath, BytesCallback onResult,
                                                          std::uint64_t maxBytes) {
    // A path that could leave the packaged files folder is never served, by any source.
    if (IsRefusedRelativePath(relativePath)) {
        if (onResult) onResult(std::nullopt);
        co_return;
    }
    if (auto provided = AskProvider(DllBytesProvider, relativePath, maxBytes)) {
        if (onResult) onResult(std::move(provided));
        co_return;
    }
    const std::string folder = Engine::Application::StreamingAssetsPath();
    if (const auto path = detail::PackagedFilePath(folder, relativePath)) {
        auto bytes = detail::ReadLocalFile(*path, maxBytes);
        if (onResult) onResult(std::move(bytes));
        co_return;
    }
    co_await detail::FetchAddressRoutine(detail::PackagedFileAddress(folder, relativePath), std::move(onResult), maxBytes);
}

Engine::Routine PackagedFileReader::ReadPackagedModule(std::string relativePath, ModuleCallback onResult,
                                                       std::uint64_t maxBytes) {
    Module module;
    if (IsRefusedRelativePath(relativePath)) {
        if (onResult) onResult(std::move(module));
        co_return;
    }
    if ((module.file = AskProvider(DllFileProvider, relativePath, maxBytes)) ||
        (module.bytes = AskProvider(DllBytesProvider, relativePath, maxBytes))) {
        if (onResult) onResult(std::move(module));
        co_return;
    }
    const std::string folder = Engine::Application::StreamingAssetsPath();
    if (const auto path = detail::PackagedFilePath(folder, relativePath)) {
        // The packaged file itself, loaded in place: the app's read-only install is trusted as it
        // is. One that cannot be a module file (a symbolic link, writable by others) is read.
        auto file = HotRuntime::ModuleFile::Open(*path);
        if (file && file->Size() > 0 && file->Size() <= maxBytes) module.file = std::move(file);
        else module.bytes = detail::ReadLocalFile(*path, maxBytes);
        if (onResult) onResult(std::move(module));
        co_return;
    }
    co_await detail::FetchAddressRoutine(
        detail::PackagedFileAddress(folder, relativePath),
        [&module](std::optional<Bytes> bytes) { module.bytes = std::move(bytes); }, maxBytes);
    if (onResult) onResult(std::move(module));
}

}  // namespace Game::AOT
