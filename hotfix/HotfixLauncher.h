#pragma once
// HotfixLauncher: feeds the hot-update runtime and owns the packaged file reader.
//
// The reader. Every file the start-up layer reads from the read-only packaged files folder goes
// through ReadBytesRoutine (public as ReadPackagedFileBytes): the byte provider slot
// DllBytesProvider is asked first, and the packaged files folder is the fallback.
//
//   co_await HotfixLauncher::ReadPackagedFileBytes("GameConfig/ResourceServerConfig.json",
//       [&](std::optional<HotfixLauncher::Bytes> bytes) { ... });   // nothing: missing/unreadable
//
// The launcher. LoadAll loads the supplementary metadata of every ahead-of-time module named by
// the generated list "AOTGenericReferences, Assembly-Primary", then every module listed in
// "Hotfix/hotfix_list.txt", in list order; CreateEntry then creates the entry object.
//
//   co_await HotfixLauncher::LoadAll([](const std::string& text, float fraction) { ... });
//   std::shared_ptr<IGameEntry> entry = HotfixLauncher::CreateEntry();  // null: see the log
//
// Things a caller could get wrong:
// - Relative paths use "/" and stay inside the packaged files folder: a path that is absolute or
//   has a ".." segment is refused and answers nothing (the provider is not asked either).
// - A provider that answers an empty array counts as no answer; the packaged copy is read.
// - Loaded modules stay loaded for the life of the process; a second LoadAll loads every file
//   again (the runtime reuses a module whose bytes it has already loaded).
// - Main thread only: the provider is called inside the routine's first step.
//
// Failures are logged with the "[HotfixLauncher]" tag and never leave LoadAll; only an entry
// constructor that throws reaches the caller of CreateEntry.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boot/IGameEntry.h"
#include "platform/engine/Routine.h"

namespace Game::AOT {

class HotfixLauncher final {
public:
    using Bytes = std::vector<std::uint8_t>;
    // Receives the bytes, or nothing when the file is missing or unreadable.
    using BytesCallback = std::function<void(std::optional<Bytes>)>;
    // A byte source for relative paths: bytes, or nothing (or an empty array) for no answer.
    using BytesProvider = std::function<std::optional<Bytes>(const std::string& relativePath)>;
    // A status text and a fraction from 0 to 1, after every loaded file.
    using ProgressCallback = std::function<void(const std::string& status, float fraction)>;

    static constexpr std::string_view EntryTypeName = "Game.Hotfix.HotfixEntry, Game.Hotfix";
    static constexpr std::string_view AotGenericReferencesTypeName = "AOTGenericReferences, Assembly-Primary";
    static constexpr std::string_view AotMetadataDir = "AotMetadata";
    static constexpr std::string_view HotfixDir = "Hotfix";
    static constexpr std::string_view HotfixListFileName = "hotfix_list.txt";

    // Asked first by every read; empty at first use. Nothing in the start-up layer resets it.
    static inline BytesProvider DllBytesProvider;

    HotfixLauncher() = delete;

    // Loads the metadata and the modules; onProgress may be empty. Ends normally whatever failed.
    [[nodiscard]] static Engine::Routine LoadAll(ProgressCallback onProgress);
    // A new entry object on every success (it replaces the held one); null, with an error
    // logged, when the entry type is absent or does not implement IGameEntry.
    static std::shared_ptr<IGameEntry> CreateEntry();
    static bool HasEntry();

    // The packaged file reader under its public name, for game code.
    [[nodiscard]] static Engine::Routine ReadPackagedFileBytes(std::string relativePath, BytesCallback onResult);

private:
    // The launch file reader of the resource configuration reads through the private name.
    friend class ResourceServerConfig;

    [[nodiscard]] static Engine::Routine ReadBytesRoutine(std::string relativePath, BytesCallback onResult);
    static std::optional<std::vector<std::string>> ResolveAotMetadataAssemblyNames();
    [[nodiscard]] static Engine::Routine LoadAotMetadataFile(std::string assemblyName, BytesCallback onLoaded);
    [[nodiscard]] static Engine::Routine LoadHotfixList(
        std::function<void(std::optional<std::vector<std::string>>)> onLoaded);
    [[nodiscard]] static Engine::Routine LoadHotfixDllFile(std::string fileName);

    static inline std::shared_ptr<IGameEntry> entry;
};

}  // namespace Game::AOT
