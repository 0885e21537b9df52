#pragma once
// ModuleLoader: loads hot-update code modules from bytes.
//
//   HotRuntime::LoadedModule module = HotRuntime::ModuleLoader::LoadFromBytes(bytes);
//   // the module's types are now in TypeRegistry
//
// A module is a shared library built against Tarmac's headers that links nothing of ours: its
// references to engine and runtime functions bind to the host's exported symbols (hosts link
// with exported symbols; see the folder README). While it loads, its static TypeRegistrar
// objects register its types.
//
// The bytes go into an anonymous memory file (memfd_create) that is opened with dlopen through
// "/proc/self/fd/N"; where memory files are unavailable, into a private file under the data
// folder that is removed once opened. A module that already is a checked file on the device
// (ModuleFile) is loaded in place instead, through its own descriptor, with no copy: that is the
// fast path for committed cache files and packaged files, and the bytes path is for bytes that
// exist nowhere else. Modules are never unloaded.
//
// Loading bytes that were loaded before (a retry loads every file again) does not map a second
// copy: the earlier module is reused and the types it registered are registered again, so the
// latest load still wins in the registry. Identity is the bytes themselves: modules of the same
// size are compared byte for byte (no hash to collide), whichever way each was loaded; a file
// that is the very file of an earlier module needs no comparison.
//
// Main thread (or one thread at a time): type registration during a load is attributed to the
// load on the calling thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/hotrt/ModuleFile.h"

namespace HotRuntime {

struct LoadedModule {
    std::size_t byteCount = 0;
    bool reused = false;                 // the bytes had been loaded before
    std::vector<std::string> typeNames;  // "Namespace.Type, Module" of every registered type
};

class ModuleLoader final {
public:
    ModuleLoader() = delete;

    // Throws ModuleLoadError with the loader's message when the bytes are no loadable module
    // (empty bytes included); nothing is registered then.
    static LoadedModule LoadFromBytes(std::span<const std::uint8_t> bytes);
    // Loads the module held by `file` in place; the file stays open for the module's life (the
    // system loader knows the module by its descriptor's path). Without /proc, or with the
    // private-file setting below, its bytes are copied as by LoadFromBytes (read through the same
    // descriptor). Throws ModuleLoadError as LoadFromBytes does, its message naming the file's path;
    // `file` is consumed either way.
    static LoadedModule LoadFromFile(ModuleFile file);

    // Number of distinct modules loaded so far.
    static std::size_t LoadedCount();

    // Tests: skip memory files and in-place files and use the private-file fallback.
    static void SetUsePrivateFileOnly(bool privateFileOnly);
};

}  // namespace HotRuntime
