#pragma once
// PackagedFileReader: the one byte reader for files of the app's read-only packaged files folder.
//
// Every file the start-up layer reads from that folder goes through ReadPackagedFileBytes: the
// built-in launch file (ResourceServerConfig, this folder), the hot-update module list, the modules
// and their metadata (HotfixLauncher in hotfix/, which offers the same reader and slot under its
// own names for game code). The byte provider slot DllBytesProvider is asked first, and the
// packaged files folder is the fallback:
//
//   co_await PackagedFileReader::ReadPackagedFileBytes("GameConfig/ResourceServerConfig.json",
//       [&](std::optional<PackagedFileReader::Bytes> bytes) { ... });   // nothing: missing/unreadable
//
// It lives here, below both of its users, so that neither update/ nor hotfix/ needs the other's
// internals; the boot fills the slot with the resource-package source of hotfix/ once the resource
// start-up has succeeded.
//
// Hot-update modules have a second form, ReadPackagedModule: where the module already is a checked
// file on the device (a committed cache file through the slot DllFileProvider, or the packaged
// file itself), the answer is that open file, for the runtime to load in place; otherwise its
// bytes, as ReadPackagedFileBytes reads them.
//
// Files of a packaged files folder that is a plain folder are read in the step the read is
// issued, so a read costs no frame; a folder that is an address (as on Android) is fetched through
// the engine's web request, and the answer comes in a later frame.
//
// Things a caller could get wrong:
// - Relative paths use "/" and stay inside the packaged files folder: a path that is absolute or
//   has a ".." segment is refused and answers nothing (the provider is not asked either).
// - A provider that answers an empty array counts as no answer; the packaged copy is read.
// - A provider that throws is logged as a warning and the packaged copy is read.
// - Nothing is logged for a missing file: callers log.
// - Main thread only: the providers are called inside the routine's first step.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/hotrt/ModuleFile.h"

namespace Game::AOT {

class PackagedFileReader final {
public:
    using Bytes = std::vector<std::uint8_t>;
    // Receives the bytes, or nothing when the file is missing or unreadable.
    using BytesCallback = std::function<void(std::optional<Bytes>)>;
    // A byte source for relative paths: bytes, or nothing (or an empty array) for no answer.
    using BytesProvider = std::function<std::optional<Bytes>(const std::string& relativePath)>;

    PackagedFileReader() = delete;

    // Asked first by every read; empty at first use. Nothing in the start-up layer resets it.
    static inline BytesProvider DllBytesProvider;

    // A module as the reader found it: an open, checked file to load in place, or its bytes;
    // neither when it is missing or unreadable.
    struct Module {
        std::optional<HotRuntime::ModuleFile> file;
        std::optional<Bytes> bytes;
    };
    using ModuleCallback = std::function<void(Module)>;
    // A source of modules as checked files on the device; nothing for no answer (the bytes
    // provider and the packaged files folder are then read). It hands out only files whose
    // content it has checked through that very descriptor.
    using FileProvider = std::function<std::optional<HotRuntime::ModuleFile>(const std::string& relativePath)>;
    // Asked before DllBytesProvider by ReadPackagedModule; empty at first use.
    static inline FileProvider DllFileProvider;

    // Reads `relativePath`: the provider first, then the packaged files folder (a plain folder
    // at once, in this step; a folder that is an address through the engine's web request).
    // `onResult` (may be empty) receives the bytes or nothing. A web request is released when the
    // routine is abandoned while it waits. A packaged file larger than `maxBytes` answers nothing,
    // with a warning that names the limit (a small settings file that grew into hundreds of
    // megabytes is a fault to see, not a missing file).
    [[nodiscard]] static Engine::Routine ReadPackagedFileBytes(std::string relativePath, BytesCallback onResult,
                                                               std::uint64_t maxBytes = DefaultMaxBytes);
    // Reads the module at `relativePath`: DllFileProvider first, then as ReadPackagedFileBytes,
    // except that a module of a plain packaged files folder comes as its open file (read as bytes
    // when it cannot be opened as a module file: a symbolic link, writable by others). Refusals,
    // warnings and the size limit are those of ReadPackagedFileBytes.
    [[nodiscard]] static Engine::Routine ReadPackagedModule(std::string relativePath, ModuleCallback onResult,
                                                            std::uint64_t maxBytes = DefaultMaxBytes);
    // The limit of a read unless the caller asks for less: the engine's web request limit, room
    // for the largest module.
    static constexpr std::uint64_t DefaultMaxBytes = std::uint64_t{64} << 20;

    // True for a relative path the reader refuses: empty, absolute (also with a backslash or a
    // drive letter), with a NUL, or with a ".." segment (either separator). Such a path could
    // leave the packaged files folder.
    static bool IsRefusedRelativePath(std::string_view relativePath);
};

}  // namespace Game::AOT
