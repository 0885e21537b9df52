// The packaged file reader: provider slot first, packaged files folder second.
#include "update/PackagedFileReader.h"

#include <exception>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "update/detail/PackagedFileFetch.h"

namespace Game::AOT {

Engine::Routine PackagedFileReader::ReadPackagedFileBytes(std::string relativePath, BytesCallback onResult,
                                                          std::uint64_t maxBytes) {
    // A path that could leave the packaged files folder is never served, by any source.
    if (IsRefusedRelativePath(relativePath)) {
        if (onResult) onResult(std::nullopt);
        co_return;
    }

    if (DllBytesProvider) {
        std::optional<Bytes> provided;
        try {
            provided = DllBytesProvider(relativePath);
        } catch (const std::exception& e) {
            Engine::Log::Warning("[HotfixLauncher] 注入的字节来源抛异常，回落包内：" + relativePath + " -> " + e.what());
            provided.reset();
        } catch (...) {
            Engine::Log::Warning("[HotfixLauncher] 注入的字节来源抛异常，回落包内：" + relativePath + " -> unknown error");
            provided.reset();
        }
        if (provided && provided->size() > maxBytes) {
            Engine::Log::Warning("[HotfixLauncher] 注入的字节来源给出的 " + relativePath + " 超过 " +
                                 std::to_string(maxBytes) + " 字节上限，回落包内。");
            provided.reset();
        }
        if (provided && !provided->empty()) {
            if (onResult) onResult(std::move(provided));
            co_return;
        }
    }

    std::string address = detail::PackagedFileAddress(Engine::Application::StreamingAssetsPath(), relativePath);
    co_await detail::FetchAddressRoutine(std::move(address), std::move(onResult), maxBytes);
}

}  // namespace Game::AOT
