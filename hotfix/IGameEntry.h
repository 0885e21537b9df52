#pragma once
// IGameEntry: the contract between the start-up layer and the hot-update code modules.
//
// A class in a hot-update module implements it; HotfixLauncher::CreateEntry creates the object
// through the hot-update runtime, and the boot component drives it:
//
//   entry->Initialize();                       // may throw; the boot offers a retry
//   co_await entry->RunStartupRoutine();       // run to its end, not guarded
//   ...                                        // "LoginScene" loads
//   entry->AfterSceneLoad();                   // once
//
// Modules include it as "hotfix/IGameEntry.h": it sits with the launcher that creates entries.
// The class is header-only on purpose: modules are built against this header and link nothing
// of ours, so its vtable and type information must not need a definition in one of our
// libraries. Type identity across the module boundary then rests on the mangled name, which is
// what dynamic_cast compares.

#include "platform/engine/Routine.h"

namespace Game::AOT {

class IGameEntry {
public:
    virtual ~IGameEntry() = default;

    // Synchronous set-up of the hot-update side; may fail by throwing.
    virtual void Initialize() = 0;
    // The hot-update side's asynchronous start-up work; the boot runs it to its end.
    [[nodiscard]] virtual Engine::Routine RunStartupRoutine() = 0;
    // Called once, after the login scene has loaded.
    virtual void AfterSceneLoad() = 0;

protected:
    IGameEntry() = default;
    IGameEntry(const IGameEntry&) = default;
    IGameEntry& operator=(const IGameEntry&) = default;
};

}  // namespace Game::AOT
