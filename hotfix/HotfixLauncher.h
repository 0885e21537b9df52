#pragma once
// HotfixLauncher: feeds the hot-update runtime with the supplementary metadata and the hot-update
// modules, and creates the entry object.
//
// The packaged file reader it reads every file through is PackagedFileReader (update/); for game
// code it is offered here too, under the names ReadPackagedFileBytes and DllBytesProvider (the
// same routine and the same slot):
//
//   co_await HotfixLauncher::ReadPackagedFileBytes("GameConfig/ResourceServerConfig.json",
//       [&](std::optional<HotfixLauncher::Bytes> bytes) { ... });   // nothing: missing/unreadable
//
// LoadAll loads the supplementary metadata of every ahead-of-time module named by
// the generated list "AOTGenericReferences, Assembly-Primary", then every module listed in
// "Hotfix/hotfix_list.txt", in list order; CreateEntry then creates the entry object.
//
//   co_await HotfixLauncher::LoadAll([](const std::string& text, float fraction) { ... });
//   std::shared_ptr<IGameEntry> entry = HotfixLauncher::CreateEntry();  // null: see the log
//
// Things a caller could get wrong:
// - The reader's rules apply to every file (see update/PackagedFileReader.h): paths that are
//   absolute or have a ".." segment are refused, and a provider's empty answer counts as none.
// - Loaded modules stay loaded for the life of the process; a second LoadAll loads every file
//   again (the runtime reuses a module whose bytes it has already loaded).
// - A module that is a checked file on the device (a packaged file, or the package's file through
//   DllFileProvider) is loaded in place from that open file; other modules from their bytes.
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

#include "hotfix/IGameEntry.h"
#include "platform/engine/Routine.h"
#include "update/PackagedFileReader.h"

namespace Game::AOT {

class HotfixLauncher final {
public:
    using Bytes = PackagedFileReader::Bytes;
    using BytesCallback = PackagedFileReader::BytesCallback;
    using BytesProvider = PackagedFileReader::BytesProvider;
    // A status text and a fraction from 0 to 1, after every loaded file.
    using ProgressCallback = std::function<void(const std::string& status, float fraction)>;

    static constexpr std::string_view EntryTypeName = "Game.Hotfix.HotfixEntry, Game.Hotfix";
    static constexpr std::string_view AotGenericReferencesTypeName = "AOTGenericReferences, Assembly-Primary";
    static constexpr std::string_view AotMetadataDir = "AotMetadata";
    static constexpr std::string_view HotfixDir = "Hotfix";
    static constexpr std::string_view HotfixListFileName = "hotfix_list.txt";

    // The packaged file reader's provider slot, PackagedFileReader::DllBytesProvider, under the
    // name game code knows: asked first by every read; empty at first use; never reset.
    static constexpr BytesProvider& DllBytesProvider = PackagedFileReader::DllBytesProvider;
    // Its slot for modules as checked files (PackagedFileReader::DllFileProvider), asked before
    // DllBytesProvider for the modules, which are then loaded in place.
    static constexpr PackagedFileReader::FileProvider& DllFileProvider = PackagedFileReader::DllFileProvider;

    HotfixLauncher() = delete;

    // Loads the metadata and the modules; onProgress may be empty. Ends normally whatever failed.
    [[nodiscard]] static Engine::Routine LoadAll(ProgressCallback onProgress);
    // A new entry object on every success (it replaces the held one); null, with an error
    // logged, when the entry type is absent or does not implement IGameEntry.
    static std::shared_ptr<IGameEntry> CreateEntry();
    static bool HasEntry();

    // PackagedFileReader::ReadPackagedFileBytes, for game code.
    [[nodiscard]] static Engine::Routine ReadPackagedFileBytes(std::string relativePath, BytesCallback onResult) {
        return PackagedFileReader::ReadPackagedFileBytes(std::move(relativePath), std::move(onResult));
    }

private:
    static std::optional<std::vector<std::string>> ResolveAotMetadataAssemblyNames();
    [[nodiscard]] static Engine::Routine LoadAotMetadataFile(std::string assemblyName, BytesCallback onLoaded);
    [[nodiscard]] static Engine::Routine LoadHotfixList(
        std::function<void(std::optional<std::vector<std::string>>)> onLoaded);
    [[nodiscard]] static Engine::Routine LoadHotfixDllFile(std::string fileName);

    static inline std::shared_ptr<IGameEntry> entry;
};

}  // namespace Game::AOT
